/*
 * Lists the plain files of a folder that match a ';'-separated wildcard pattern and sorts them
 * with a replaceable comparison. Two comparisons are provided: a case-insensitive alphabetical one
 * and a natural one that compares runs of ASCII digits by their value. Every change of path,
 * pattern or order goes through Refresh, which reads the folder again and refills the list.
 */
#include "forms/file_list_box.h"

#include <QDir>
#include <algorithm>

namespace wex {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

qsizetype digitRunEnd(const QString& s, qsizetype from) {
    while (from < s.size() && isDigit(s[from]))
        ++from;
    return from;
}

// Leading zeros of a digit run, keeping its last digit.
qsizetype skipZeros(const QString& s, qsizetype from, qsizetype end) {
    while (from < end - 1 && s[from] == u'0')
        ++from;
    return from;
}

QStringList nameFilters(const QString& pattern) {
    QStringList filters;
    for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString filter = part.trimmed();
        if (filter.isEmpty()) continue;
        // "*.*" becomes "*" so that names without a dot also match.
        filters << (filter == QStringLiteral("*.*") ? QStringLiteral("*") : filter);
    }
    // A pattern of only separators or blanks, such as ";;", falls back to matching every file.
    if (filters.isEmpty()) filters << QStringLiteral("*");
    return filters;
}

}  // namespace

bool alphabeticalOrder(const QString& a, const QString& b) {
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    // "a" and "A" compare equal without case, so the code-point tie-break makes the order strict
    // and stable: "A" < "a".
    return order != 0 ? order < 0 : a < b;
}

bool naturalOrder(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    // Only the first digit run whose leading-zero counts differ sets this. Later runs cannot
    // change it, and the length and text checks below take precedence over it.
    qsizetype zerosFirstDiffering = 0;  // a's extra leading zeros in the first run that had any
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            const qsizetype startA = skipZeros(a, i, endA);
            const qsizetype startB = skipZeros(b, j, endB);
            // After the zeros are skipped, a longer run is a larger number: "10" against "2" has 2
            // digits against 1, so "frame2" < "frame10".
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            for (qsizetype k = 0; k < endA - startA; ++k)
                if (a[startA + k] != b[startB + k]) return a[startA + k] < b[startB + k];
            if (zerosFirstDiffering == 0) zerosFirstDiffering = (startA - i) - (startB - j);
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a[i].toCaseFolded();
        const QChar foldedB = b[j].toCaseFolded();
        if (foldedA != foldedB) return foldedA < foldedB;
        ++i;
        ++j;
    }
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    if (restA != restB) return restA < restB;
    // "7" against "007" gives 0 - 2 = -2, so "7" comes first.
    if (zerosFirstDiffering != 0) return zerosFirstDiffering < 0;
    return a < b;
}

FileListBox::FileListBox(QWidget* parent)
    : ListBox(parent), path_(QDir::currentPath()), pattern_(QStringLiteral("*.*")) {
    Refresh();
}

void FileListBox::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    Refresh();
    emit pathChanged(path);
}

void FileListBox::setPattern(const QString& pattern) {
    if (pattern == pattern_) return;
    pattern_ = pattern;
    Refresh();
    emit patternChanged(pattern);
}

QString FileListBox::filePath(int index) const {
    const QString name = itemText(index);
    return name.isEmpty() ? QString() : QDir(path_).filePath(name);
}

void FileListBox::setNameOrder(NameOrder order) {
    order_ = std::move(order);
    Refresh();
}

void FileListBox::Refresh() {
    QStringList names = QDir(path_).entryList(nameFilters(pattern_), QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end(), order_);
    // The previous entries and selection are dropped before the newly sorted names are added.
    clear();
    addItems(names);
}

}  // namespace wex
