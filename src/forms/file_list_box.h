// A list of the files of one folder whose names match a pattern.
//
// The pattern holds one or more wildcard patterns separated by ';' ("*.bmp",
// "*.tga;*.targa"), matched without regard to case; "*.*" and "*" match every
// file. Only plain files show, not folders or hidden files. Names are sorted
// by a pluggable order, by default alphabetical without regard to case.
// Setting Path or Pattern reads the folder again; Refresh does so on demand.
// A folder that cannot be read gives an empty list.
#pragma once

#include <QString>
#include <functional>

#include "forms/controls.h"

namespace wex {

using NameOrder = std::function<bool(const QString& a, const QString& b)>;

// Alphabetical without regard to case; names that differ only in case are
// ordered by their code points.
bool alphabeticalOrder(const QString& a, const QString& b);

// Alphabetical, except that runs of digits compare by their value, so
// "frame2" comes before "frame10". Equal values with more leading zeros come
// later ("7" before "007").
bool naturalOrder(const QString& a, const QString& b);

class FileListBox : public ListBox {
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString Pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(QString FileName READ fileName)

  public:
    // Starts out on the program's working folder with the pattern "*.*".
    explicit FileListBox(QWidget* parent = nullptr);
    ControlKind kind() const override { return ControlKind::FileListBox; }

    QString path() const { return path_; }
    void setPath(const QString& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // The name of the selected file, empty when none is.
    QString fileName() const { return itemText(currentRow()); }
    // The full path of an entry, empty for an index that is not one.
    QString filePath(int index) const;
    void setNameOrder(NameOrder order);

    Q_INVOKABLE void Refresh();

  signals:
    void pathChanged(const QString& path);
    void patternChanged(const QString& pattern);

  private:
    QString path_;
    QString pattern_;
    NameOrder order_ = alphabeticalOrder;
};

}  // namespace wex
