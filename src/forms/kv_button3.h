// The maker's flat icon button: a picture on a plain face that lifts when
// the pointer is over it and sinks when pressed or on. Its Value reads the
// way a true and false do in the programs' language: -1 when on, 0 when off;
// any other value set turns it on.
#pragma once

#include <QImage>

#include "forms/bevelled.h"

namespace wex {

class KV_Button3 : public BevelledButton {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QImage Picture READ picture WRITE setPicture NOTIFY pictureChanged)

  public:
    explicit KV_Button3(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::KvButton3; }

    int value() const { return isOn() ? -1 : 0; }
    void setValue(int value) { setOn(value != 0); }
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);

  signals:
    void pictureChanged(const QImage& picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace wex
