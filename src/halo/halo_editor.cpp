/*
 * Provides a Qt dialog that edits a light effect: a layer list on the left, a form for the
 * selected layer's settings, and a rendered preview on the right. The effect is loaded from the
 * given path when the dialog is built. Setting edits, adds, removals and moves all end in
 * changed(), which marks the effect unsaved, clears the status and renders the preview again.
 * selected_ records which layer the form shows; the list's signals are blocked while its row is
 * set from code, so it does not call back into selectLayer. Closing goes through done(), which may
 * ask about unsaved changes through the replaceable askAboutUnsaved function.
 */
#include "halo/halo_editor.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace wex::halo {
namespace {

// Side of the square preview in pixels, used both for the label and for the render request.
constexpr int kPreviewSize = 256;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A dialog's push buttons take Enter by default, the first one when none
// has the focus: here that was "Remove", so Enter in a setting's field
// deleted the layer. No button of the editor answers Enter but the one
// that has the focus.
QPushButton* plainButton(const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setAutoDefault(false);
    return button;
}

QString fileName(const std::filesystem::path& path) {
    return QString::fromStdString(path.filename().string());
}

// A step of about a hundredth of the range, at a round number.
double stepFor(const FieldSpec& field) {
    // A range of 10 gives 10 / 100 = 0.1, so log10 is -1 and the step is 0.1. A range of 3 gives
    // 0.03, log10 about -1.52, floor -2, and a step of 0.01.
    return std::pow(10.0, std::floor(std::log10((field.max - field.min) / 100)));
}

QDoubleSpinBox* numberBox(const FieldSpec& field, double value, const QString& name) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setDecimals(4);
    box->setRange(field.min, field.max);
    box->setSingleStep(stepFor(field));
    // Without keyboard tracking, valueChanged fires only when typing is committed rather than at
    // every keystroke, so each typed number triggers one render.
    box->setKeyboardTracking(false);
    box->setValue(value);
    box->setToolTip(text(field.help));
    return box;
}

QColor colourOf(const std::vector<double>& rgb) {
    // Takes the first three values as 0..255 channels, dropping any fraction.
    return QColor(static_cast<int>(rgb[0]), static_cast<int>(rgb[1]), static_cast<int>(rgb[2]));
}

void paintSwatch(QPushButton* button, const QColor& colour) {
    button->setText(colour.name());
    button->setStyleSheet(QString("background-color: %1; color: %2")
                              .arg(colour.name(), colour.lightness() > 128 ? "black" : "white"));
}

}  // namespace

QImage toImage(const RgbPlanes& planes) {
    const int w = planes.r.xBound(), h = planes.r.yBound();
    // A negative plane size gives an empty image, and the loops then do nothing.
    QImage image(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(planes.r(x, y), planes.g(x, y), planes.b(x, y));
    }
    return image;
}

HaloEditor::HaloEditor(std::filesystem::path path, QWidget* parent)
    : QDialog(parent), path_(std::move(path)) {
    // done() and saveAs() reach the file and question dialogs only through these function members,
    // so either can be replaced after construction.
    askSavePath = [this] {
        return QFileDialog::getSaveFileName(this, "Save light effect as",
                                            text(path_.parent_path().string()),
                                            "Light effects (*.lfs)");
    };
    askAboutUnsaved = [this] {
        const auto answer = QMessageBox::question(
            this, windowTitle(), "Save the changes to " + fileName(path_) + "?",
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        return answer == QMessageBox::Save      ? UnsavedChoice::Save
               : answer == QMessageBox::Discard ? UnsavedChoice::Discard
                                                : UnsavedChoice::Cancel;
    };
    buildWindow();
    LfsResult loaded = loadLfs(path_);
    // If loading fails, effect_ keeps its default value and the error is shown in the status line.
    if (loaded.effect) effect_ = std::move(*loaded.effect);
    refreshLayerList();
    selectLayer(effect_.layers.empty() ? -1 : 0);
    renderPreview();
    updateTitle();
    setStatus(loaded.error.empty() ? QString()
                                   : text(loaded.error) + " - starting from an empty effect");
}

void HaloEditor::buildWindow() {
    layers_ = new QListWidget;
    layers_->setFixedWidth(150);
    // Rows set from code are already blocked. This guard also skips rebuilding the form when the
    // user picks the row already shown.
    connect(layers_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != selected_) selectLayer(row);
    });
    auto* add = new QToolButton;
    add->setText("Add");
    add->setPopupMode(QToolButton::InstantPopup);
    auto* kinds = new QMenu(add);
    for (const KindSpec& kind : layerKinds()) {
        QAction* action =
            kinds->addAction(text(kind.name), this, [this, k = kind.kind] { addLayer(k); });
        action->setToolTip(text(kind.help));
    }
    add->setMenu(kinds);
    auto* remove = plainButton("Remove");
    auto* up = plainButton("Up");
    auto* down = plainButton("Down");
    connect(remove, &QPushButton::clicked, this, [this] { removeLayer(); });
    connect(up, &QPushButton::clicked, this, [this] { moveLayer(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveLayer(1); });
    auto* layerButtons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{add, remove, up, down})
        layerButtons->addWidget(w);
    auto* left = new QVBoxLayout;
    left->addWidget(layers_);
    left->addLayout(layerButtons);

    settingsPanel_ = new QWidget;
    settings_ = new QFormLayout(settingsPanel_);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(settingsPanel_);
    scroll->setMinimumWidth(320);

    previewLabel_ = new QLabel;
    previewLabel_->setFixedSize(kPreviewSize, kPreviewSize);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(scroll, 1);
    top->addWidget(previewLabel_, 0, Qt::AlignTop);

    statusLabel_ = new QLabel;
    statusLabel_->setWordWrap(true);
    auto* save = plainButton("Save");
    auto* saveAsButton = plainButton("Save as...");
    auto* close = plainButton("Close");
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(saveAsButton, &QPushButton::clicked, this, [this] { saveAs(); });
    // accept() passes through the overridden done(), so Close gets the unsaved-changes question
    // too.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusLabel_, 1);
    bottom->addWidget(save);
    bottom->addWidget(saveAsButton);
    bottom->addWidget(close);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    resize(860, 440);
}

QString HaloEditor::status() const {
    return statusLabel_->text();
}

void HaloEditor::setStatus(const QString& message) {
    statusLabel_->setText(message);
}

void HaloEditor::updateTitle() {
    setWindowTitle("Light effect editor - " + fileName(path_));
}

void HaloEditor::refreshLayerList() {
    // clear() and setCurrentRow() would otherwise emit currentRowChanged in the middle of the
    // rebuild.
    const QSignalBlocker quiet(layers_);
    layers_->clear();
    for (size_t i = 0; i < effect_.layers.size(); ++i)
        layers_->addItem(
            QString("%1  %2").arg(i + 1).arg(text(kindSpec(effect_.layers[i].kind).name)));
    // A selected_ of -1 leaves no row selected.
    layers_->setCurrentRow(selected_);
}

void HaloEditor::selectLayer(int layer) {
    selected_ = layer;
    const QSignalBlocker quiet(layers_);
    layers_->setCurrentRow(layer);
    rebuildSettings();
}

void HaloEditor::rebuildSettings() {
    // removeRow deletes each row's widgets along with their connections, so no old control keeps
    // writing to a layer index that has since moved.
    while (settings_->rowCount() > 0)
        settings_->removeRow(0);
    if (selected_ < 0) return;
    const KindSpec& kind = kindSpec(effect_.layers[selected_].kind);
    auto* about = new QLabel(text(kind.help));
    about->setWordWrap(true);
    settings_->addRow(about);
    for (const FieldSpec& field : kind.fields)
        settings_->addRow(text(field.key), settingControl(selected_, field));
}

// The layer index is captured by value. It stays correct because every add, remove and move
// rebuilds the form.
QWidget* HaloEditor::settingControl(int layer, const FieldSpec& field) {
    // Value layout by type: Number and Whole use one entry, Point uses two, and Colour uses three
    // channels of 0..255.
    const std::vector<double>& value = effect_.layers[layer].value(field.key);
    const QString key = text(field.key);
    const std::string k = field.key;
    switch (field.type) {
        case FieldType::Number: {
            auto* box = numberBox(field, value[0], key);
            connect(box, &QDoubleSpinBox::valueChanged, this,
                    [this, layer, k](double v) { setValue(layer, k, {v}); });
            return box;
        }
        case FieldType::Whole: {
            auto* box = new QSpinBox;
            box->setObjectName(key);
            box->setRange(static_cast<int>(field.min), static_cast<int>(field.max));
            box->setKeyboardTracking(false);
            box->setValue(static_cast<int>(value[0]));
            box->setToolTip(text(field.help));
            connect(box, &QSpinBox::valueChanged, this,
                    [this, layer, k](int v) { setValue(layer, k, {double(v)}); });
            return box;
        }
        case FieldType::Point: {
            auto* pair = new QWidget;
            auto* row = new QHBoxLayout(pair);
            row->setContentsMargins(0, 0, 0, 0);
            auto* x = numberBox(field, value[0], key + ".x");
            auto* y = numberBox(field, value[1], key + ".y");
            // Either box sends the whole pair, so editing x keeps the current y.
            auto update = [this, layer, k, x, y] { setValue(layer, k, {x->value(), y->value()}); };
            connect(x, &QDoubleSpinBox::valueChanged, this, update);
            connect(y, &QDoubleSpinBox::valueChanged, this, update);
            row->addWidget(x);
            row->addWidget(y);
            return pair;
        }
        case FieldType::Colour: {
            auto* button = plainButton(QString());
            button->setObjectName(key);
            paintSwatch(button, colourOf(value));
            connect(button, &QPushButton::clicked, this, [this, layer, k, button] {
                const QColor picked =
                    QColorDialog::getColor(colourOf(effect_.layers[layer].value(k)), this);
                // Cancelling the dialog gives an invalid colour and changes nothing.
                if (!picked.isValid()) return;
                paintSwatch(button, picked);
                setValue(layer, k,
                         {double(picked.red()), double(picked.green()), double(picked.blue())});
            });
            return button;
        }
        case FieldType::Ramp: {
            auto* edit = new QLineEdit(text(settingText(field, value)));
            edit->setObjectName(key);
            edit->setToolTip(text(field.help));
            connect(edit, &QLineEdit::editingFinished, this, [this, layer, field, edit] {
                std::vector<double> parsed;
                const std::string why = parseSetting(field, edit->text().toStdString(), parsed);
                // On a parse error, the setting keeps its old value, the field keeps the typed
                // text, and the reason goes to the status line.
                if (why.empty())
                    setValue(layer, field.key, std::move(parsed));
                else
                    setStatus(text(why));
            });
            return edit;
        }
    }
    return new QWidget;
}

// Returns an empty string on success, otherwise the reason. Of the failures, only a rejected value
// is also shown in the status line; the controls ignore the return.
std::string HaloEditor::setValue(int layer, const std::string& key, std::vector<double> value) {
    if (layer < 0 || layer >= static_cast<int>(effect_.layers.size())) return "no such layer";
    const KindSpec& kind = kindSpec(effect_.layers[layer].kind);
    const int index = fieldIndex(kind, key);
    if (index < 0) return "[" + kind.name + "] has no setting " + key;
    if (auto why = checkValue(kind.fields[index], value); !why.empty()) {
        setStatus(text(why));
        return why;
    }
    // A layer's values are stored in the same order as its kind's fields, which is why the field's
    // index is looked up first.
    effect_.layers[layer].values[index] = std::move(value);
    changed();
    return {};
}

void HaloEditor::addLayer(LayerKind kind) {
    // Once kMaxLayers is reached, adding stops and only the status message is set.
    if (effect_.layers.size() >= kMaxLayers)
        return setStatus("A light effect holds at most 64 layers");
    effect_.layers.push_back(makeLayer(kind));
    // The new layer goes at the end and becomes selected. selected_ is set before the list is
    // refreshed so the list row follows it.
    selected_ = static_cast<int>(effect_.layers.size()) - 1;
    refreshLayerList();
    rebuildSettings();
    changed();
}

void HaloEditor::removeLayer() {
    if (selected_ < 0) return;
    effect_.layers.erase(effect_.layers.begin() + selected_);
    // The layer that moved into the removed one's place becomes selected, or the new last layer.
    // Removing the only layer gives -1 and an empty form.
    selected_ = std::min(selected_, static_cast<int>(effect_.layers.size()) - 1);
    refreshLayerList();
    rebuildSettings();
    changed();
}

void HaloEditor::moveLayer(int by) {
    const int to = selected_ + by;
    // Up on the first layer or Down on the last does nothing. Otherwise the selection follows the
    // moved layer.
    if (selected_ < 0 || to < 0 || to >= static_cast<int>(effect_.layers.size())) return;
    std::swap(effect_.layers[selected_], effect_.layers[to]);
    selected_ = to;
    refreshLayerList();
    rebuildSettings();
    changed();
}

void HaloEditor::changed() {
    unsaved_ = true;
    setStatus({});
    renderPreview();
}

void HaloEditor::renderPreview() {
    RenderRequest request;
    request.width = request.height = kPreviewSize;
    try {
        // Renders on the calling thread with the request's other fields at their defaults. A
        // WorkRefused shows black and its message; other exceptions pass out of this method.
        preview_ = toImage(renderLight(effect_, request));
    } catch (const WorkRefused& refused) {
        preview_ = QImage(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
        preview_.fill(Qt::black);
        // This runs after changed() has cleared the status, so the refusal message stays visible.
        setStatus(text(refused.what()));
    }
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
}

void HaloEditor::done(int result) {
    if (unsaved_) {
        // Cancel keeps the dialog open, as does a failed save, whose reason is then in the status
        // line.
        switch (askAboutUnsaved()) {
            case UnsavedChoice::Cancel:
                return;
            case UnsavedChoice::Save:
                if (!save()) return;
                break;
            case UnsavedChoice::Discard:
                break;
        }
    }
    QDialog::done(result);
}

bool HaloEditor::save() {
    return writeTo(path_);
}

bool HaloEditor::saveAs() {
    QString chosen = askSavePath();
    // An empty answer means the file dialog was cancelled.
    if (chosen.isEmpty()) return false;
    // Appends ".lfs" only when the name lacks it in any letter case.
    if (!chosen.endsWith(".lfs", Qt::CaseInsensitive)) chosen += ".lfs";
    if (!writeTo(chosen.toStdString())) return false;
    // path_ changes only after a successful write, so a failed Save as leaves later saves going to
    // the old file.
    path_ = chosen.toStdString();
    updateTitle();
    return true;
}

bool HaloEditor::writeTo(const std::filesystem::path& path) {
    const std::string why = saveLfs(effect_, path);
    setStatus(why.empty() ? "Saved " + fileName(path) : text(why));
    // unsaved_ is cleared only when the write succeeds.
    if (why.empty()) unsaved_ = false;
    return why.empty();
}

void installEditor(Halocaster& caster, QWidget* parent) {
    // The QPointer becomes null if the parent widget is destroyed first, and the editor then opens
    // without a parent. Each call builds a fresh modal editor on the stack from the caster's
    // settings path.
    caster.editor = [owner = QPointer<QWidget>(parent)](Halocaster& c) {
        HaloEditor editor(c.settingsPath(), owner);
        editor.exec();
    };
}

}  // namespace wex::halo
