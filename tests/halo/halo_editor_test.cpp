/*
 * Drives the light-effect editor dialog through its widgets and public calls, working on a copy of
 * a sample file in a scratch folder. It checks the layer list and the setting widgets of each
 * layer, that edits reach both the effect and the preview, saving in place and under a new name,
 * and starting from an empty effect when the file fails to load. It also checks that Enter removes
 * no layer, that closing with unsaved edits asks exactly once, and that a Halocaster opens the
 * editor. The askSavePath and askAboutUnsaved callbacks are replaced, so no prompt waits for a
 * user. main builds the QApplication that the widgets need before any test runs.
 */
#include "halo/halo_editor.h"
#include "sample_files.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fstream>

namespace wex::halo {
namespace {

class HaloEditorTest : public ::testing::Test {
  protected:
    // Each test gets a fresh copy named star.lfs, so edits and saves never touch the sample
    // itself.
    void SetUp() override {
        std::filesystem::copy_file(testing::samplesFolder() / "bright_star.lfs",
                                   folder_ / "star.lfs");
    }

    testing::ScratchFolder folder_{"halo_editor_test"};
};

TEST_F(HaloEditorTest, ShowsTheLayersOfTheFileAndTheSettingsOfTheSelectedOne) {
    HaloEditor editor(folder_ / "star.lfs");
    auto* list = editor.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    // Row 2 is labelled "3  rays": its number counted from 1, two spaces, then the layer kind.
    EXPECT_EQ(list->item(2)->text(), "3  rays");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(editor.findChild<QDoubleSpinBox*>("radius")->value(), 0.75);
    EXPECT_EQ(editor.windowTitle(), "Light effect editor - star.lfs");

    // Selecting another layer rebuilds the setting widgets: the rays layer shows a count field and
    // no radius field.
    list->setCurrentRow(2);
    EXPECT_EQ(editor.findChild<QSpinBox*>("count")->value(), 4);
    EXPECT_EQ(editor.findChild<QDoubleSpinBox*>("radius"), nullptr);
}

TEST_F(HaloEditorTest, EditingASettingUpdatesThePreview) {
    HaloEditor editor(folder_ / "star.lfs");
    const QImage before = editor.preview();
    ASSERT_EQ(before.size(), QSize(256, 256));
    editor.findChild<QListWidget*>()->setCurrentRow(2);
    // Setting the spin box writes straight into the effect and renders the preview again.
    editor.findChild<QSpinBox*>("count")->setValue(9);
    EXPECT_EQ(editor.effect().layers[2].whole("count"), 9);
    EXPECT_NE(editor.preview(), before);

    auto* ramp = editor.findChild<QLineEdit*>("ramp");
    EXPECT_EQ(ramp, nullptr);  // rays have no ramp
    // A refused value returns the reason, shows the same text as the status, and leaves the stored
    // count at 9.
    EXPECT_EQ(editor.setValue(2, "count", {900}), "count must lie between 1 and 256");
    EXPECT_EQ(editor.status(), "count must lie between 1 and 256");
    EXPECT_EQ(editor.effect().layers[2].whole("count"), 9);
}

TEST_F(HaloEditorTest, SavesInPlaceAndSavesAsANewFile) {
    HaloEditor editor(folder_ / "star.lfs");
    editor.addLayer(LayerKind::Nebula);
    // The ramp is applied only on editingFinished, so the signal is emitted by hand. The groups
    // separated by commas are read as one flat list of eight numbers.
    editor.findChild<QLineEdit*>("ramp")->setText("0 0 0 0, 1 10 20 30");
    emit editor.findChild<QLineEdit*>("ramp")->editingFinished();
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(loadLfs(folder_ / "star.lfs").effect, editor.effect());
    EXPECT_EQ(editor.effect().layers.back().value("ramp"),
              (std::vector<double>{0, 0, 0, 0, 1, 10, 20, 30}));

    // The answer carries no extension, and saveAs adds .lfs to it.
    editor.askSavePath = [&] { return QString::fromStdString((folder_ / "copy").string()); };
    // This moves the added Nebula from index 4 to index 3, which is where the saved copy has it.
    editor.moveLayer(-1);
    ASSERT_TRUE(editor.saveAs());
    EXPECT_EQ(editor.path(), folder_ / "copy.lfs");
    EXPECT_EQ(editor.status(), "Saved copy.lfs");
    const auto copy = loadLfs(folder_ / "copy.lfs").effect;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->layers[3].kind, LayerKind::Nebula);
    EXPECT_EQ(copy->layers.size(), 5u);

    // An empty answer cancels: saveAs returns false and the editor keeps its path.
    editor.askSavePath = [] { return QString(); };  // cancelled
    EXPECT_FALSE(editor.saveAs());
    EXPECT_EQ(editor.path(), folder_ / "copy.lfs");
}

TEST_F(HaloEditorTest, AnUnreadableFileOpensEmptyAndSaysWhy) {
    std::ofstream(folder_ / "bad.lfs") << "lfs 1\n[glow]\nradius = -1\n";
    HaloEditor editor(folder_ / "bad.lfs");
    EXPECT_TRUE(editor.effect().layers.empty());
    EXPECT_EQ(
        editor.status(),
        "bad.lfs: line 3: radius must lie between 0.001 and 4 - starting from an empty effect");
    editor.removeLayer();  // nothing selected: nothing happens
    editor.addLayer(LayerKind::Glow);
    EXPECT_EQ(editor.effect().layers.size(), 1u);
}

// Enter typed in the layer list or a setting's field leaves the layers be:
// no button of the editor is pressed by Enter unless it has the focus.
TEST_F(HaloEditorTest, EnterRemovesNoLayer) {
    HaloEditor editor(folder_ / "star.lfs");
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* list = editor.findChild<QListWidget*>();
    list->setCurrentRow(1);
    // Enter is typed into the list, into a setting field and into the dialog itself, using both
    // the Return key and the keypad Enter.
    for (QWidget* typedIn : {static_cast<QWidget*>(list), editor.findChild<QWidget*>("radius"),
                             static_cast<QWidget*>(&editor)}) {
        ASSERT_NE(typedIn, nullptr);
        typedIn->setFocus();
        QTest::keyClick(typedIn, Qt::Key_Return);
        QTest::keyClick(typedIn, Qt::Key_Enter);
        EXPECT_EQ(editor.effect().layers.size(), 4u) << typedIn->metaObject()->className();
        EXPECT_TRUE(editor.isVisible());
    }
}

// Every way of closing asks about edits not saved, and only then.
TEST_F(HaloEditorTest, ClosingWithUnsavedEditsAsksWhetherToSave) {
    using Choice = HaloEditor::UnsavedChoice;
    const std::string original = testing::readFile(folder_ / "star.lfs");
    enum class Way { CloseButton, Escape, CloseBox };
    const struct {
        const char* what;
        bool edit;
        Choice answer;
        Way way;
        bool asked, closed, saved;
    } cases[] = {
        {"no edits", false, Choice::Cancel, Way::CloseButton, false, true, false},
        {"cancelled", true, Choice::Cancel, Way::CloseButton, true, false, false},
        {"discarded", true, Choice::Discard, Way::Escape, true, true, false},
        {"saved", true, Choice::Save, Way::CloseBox, true, true, true},
    };
    for (const auto& c : cases) {
        // The file is restored before each case, so a save made in an earlier case cannot pass for
        // this one.
        std::ofstream(folder_ / "star.lfs", std::ios::binary) << original;
        HaloEditor editor(folder_ / "star.lfs");
        int asked = 0;
        // This counts each prompt and answers with the case's choice instead of showing a dialog.
        editor.askAboutUnsaved = [&] {
            ++asked;
            return c.answer;
        };
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        if (c.edit) editor.setValue(0, "radius", {0.5});
        switch (c.way) {
            case Way::CloseButton:
                for (auto* b : editor.findChildren<QPushButton*>())
                    if (b->text() == "Close") QTest::mouseClick(b, Qt::LeftButton);
                break;
            case Way::Escape:
                QTest::keyClick(&editor, Qt::Key_Escape);
                break;
            case Way::CloseBox:
                editor.close();
                break;
        }
        EXPECT_EQ(asked, c.asked ? 1 : 0) << c.what;
        EXPECT_EQ(!editor.isVisible(), c.closed) << c.what;
        EXPECT_EQ(testing::readFile(folder_ / "star.lfs") != original, c.saved) << c.what;
    }
}

TEST_F(HaloEditorTest, ShowEditorOpensTheEditorOnTheCastersFile) {
    Halocaster caster;
    caster.settingsFolder = folder_.path();
    caster.SettingsFile = "star.lfs";
    installEditor(caster, nullptr);
    QString title;
    // A queued call runs only once an event loop processes events, here the one ShowEditor waits
    // in. It records the modal editor's title and accepts it, so ShowEditor can return.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* editor = qobject_cast<HaloEditor*>(QApplication::activeModalWidget());
            if (editor) title = editor->windowTitle(), editor->accept();
        },
        Qt::QueuedConnection);
    caster.ShowEditor();
    EXPECT_EQ(title, "Light effect editor - star.lfs");
}

}  // namespace
}  // namespace wex::halo

// The QApplication has to exist before any widget is built, and InitGoogleTest removes its own
// flags from argv.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
