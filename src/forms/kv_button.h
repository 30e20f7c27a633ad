// The maker's push or toggle button with a caption on a gradient face.
// Tag is free text a program files the button under.
#pragma once

#include <QString>

#include "forms/bevelled.h"

namespace wex {

class kv_button : public BevelledButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool Value READ isOn WRITE setOn NOTIFY valueChanged)
    Q_PROPERTY(QString Tag READ tag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(bool Borderless READ isBorderless WRITE setBorderless NOTIFY borderlessChanged)

  public:
    explicit kv_button(QWidget* parent = nullptr);
    // A button with its caption, placed at `place` on its parent.
    kv_button(const QString& caption, const QRect& place, QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::KvButton; }

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString tag() const { return tag_; }
    void setTag(const QString& tag);
    // A borderless button has no bevel; its face alone shows its state.
    bool isBorderless() const { return borderless_; }
    void setBorderless(bool borderless);

    QSize sizeHint() const override;

  signals:
    void captionChanged(const QString& caption);
    void tagChanged(const QString& tag);
    void borderlessChanged(bool borderless);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    QString tag_;
    bool borderless_ = false;
};

}  // namespace wex
