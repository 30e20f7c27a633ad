/*
 * Checks how a form is themed. PrefsCallback colours each control on a form by its kind, either
 * from the host's five interface pens or from InterfaceSettings read from the Startup group of an
 * ini file. Draw_Pattern tiles an image over a form's canvas. GalleryForm gathers one control of
 * each kind, plus a QObject control with only a ForeColor property, so each test checks every
 * kind's colours at once. The pen tests prime an in-process host model in SetUp, and the settings
 * tests write a fresh ini file in a temporary folder for each read.
 */
#include "frame/theming.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "automation/recording_host.h"
#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/form.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "host/model/host_model.h"

namespace wex {
namespace {

// Five distinct pen colours, so each checked property shows which pen it came from.
constexpr int32_t kBackground = 0x102030, kOutline = 0x405060, kText = 0x708090,
                  kTextBack = 0xA0B0C0, kTrim = 0xD0E0F0;

// A label-kind control that has a text colour but no background colour.
class BareLabel : public QObject, public Control {
    Q_OBJECT
    Q_PROPERTY(int ForeColor MEMBER fore)
  public:
    // Starts at 1, so the test can see theming replace it.
    int fore = 1;
    ControlKind kind() const override { return ControlKind::Label; }
};

// Each control pointer comes from form.add. bare is a plain member that is not a widget, so the
// constructor registers it with addControl instead.
struct GalleryForm {
    Form form;
    KV_Button3* icon = form.add<KV_Button3>();
    CheckBox* check = form.add<CheckBox>();
    Frame* frame = form.add<Frame>();
    TextBox* text = form.add<TextBox>();
    ComboBox* combo = form.add<ComboBox>();
    Label* label = form.add<Label>();
    kv_button* button = form.add<kv_button>();
    HProp* slider = form.add<HProp>();
    FileListBox* files = form.add<FileListBox>();
    ListBox* list = form.add<ListBox>();
    OptionButton* option = form.add<OptionButton>();
    PictureBox* picture = form.add<PictureBox>();
    ScrollBar* scroll = form.add<ScrollBar>(Qt::Vertical);
    BareLabel bare;
    GalleryForm() { form.addControl(&bare); }
};

// Reads a Qt property as an int. A property the object lacks gives 0.
int prop(QObject* o, const char* name) {
    return o->property(name).toInt();
}
double gradient(QObject* o) {
    return o->property("Gradient").toDouble();
}

class PenTheming : public ::testing::Test {
  protected:
    // Primes the five pens that the theming asks for by name.
    void SetUp() override {
        model.setInterfacePen("background", kBackground);
        model.setInterfacePen("outline", kOutline);
        model.setInterfacePen("text", kText);
        model.setInterfacePen("textbackground", kTextBack);
        model.setInterfacePen("trim", kTrim);
    }
    host::HostModel model;
};

TEST_F(PenTheming, EveryKindOfControlGetsItsRow) {
    GalleryForm g;
    // The picture box and option button colours are read before theming, so the test can show they
    // stay unchanged.
    const int32_t pictureBefore = prop(g.picture, "BackColor");
    const int optionBefore = prop(g.option, "BackColor");
    std::vector<int32_t> extrasGot;
    // The third argument receives the pens that were read. Here it runs once and sees the trim
    // pen, which no control in the table takes.
    PrefsCallback(g.form, model, [&](const InterfacePens& p) { extrasGot.push_back(p.trim); });

    EXPECT_EQ(g.form.backColor(), kBackground);
    EXPECT_EQ(prop(g.icon, "BackColor"), kBackground);
    EXPECT_EQ(prop(g.check, "BackColor"), kBackground);
    EXPECT_EQ(prop(g.frame, "BackColor"), kBackground);
    // The text-entry kinds all get the text-background pen as fill and the text pen as text
    // colour.
    for (QObject* o : {static_cast<QObject*>(g.text), static_cast<QObject*>(g.combo),
                       static_cast<QObject*>(g.files), static_cast<QObject*>(g.list)}) {
        EXPECT_EQ(prop(o, "BackColor"), kTextBack) << o->metaObject()->className();
        EXPECT_EQ(prop(o, "ForeColor"), kText) << o->metaObject()->className();
    }
    EXPECT_EQ(prop(g.label, "ForeColor"), kText);
    EXPECT_EQ(prop(g.label, "BackColor"), kBackground);
    // Buttons take the outline pen for both bevel colours and gradient 1.1. Sliders take the same,
    // with their thumb in a fixed light 0xEEEEEE.
    EXPECT_EQ(prop(g.button, "Highlight"), kOutline);
    EXPECT_EQ(prop(g.button, "Shadow"), kOutline);
    EXPECT_EQ(prop(g.button, "BackColor"), kBackground);
    EXPECT_FLOAT_EQ(gradient(g.button), 1.1f);
    EXPECT_FLOAT_EQ(gradient(g.slider), 1.1f);
    EXPECT_EQ(prop(g.slider, "BackColor"), kBackground);
    EXPECT_EQ(prop(g.slider, "ForeColor"), 0xEEEEEE);
    EXPECT_EQ(prop(g.slider, "Highlight"), kOutline);
    EXPECT_EQ(prop(g.slider, "Shadow"), kOutline);
    // Kinds outside the table keep their colours.
    EXPECT_EQ(prop(g.picture, "BackColor"), pictureBefore);
    EXPECT_EQ(prop(g.option, "BackColor"), optionBefore);
    // A control without BackColor still gets its text colour.
    EXPECT_EQ(g.bare.fore, kText);
    EXPECT_EQ(extrasGot, std::vector<int32_t>{kTrim});
}

TEST_F(PenTheming, AsksThePensInOrderAndColoursAnEmptyWindow) {
    // Through a recording host, the pens are fetched by name in a fixed order: background,
    // outline, text, textbackground, trim. Even a form with no controls is given the background
    // colour.
    RecordingHost recorder(model);
    Form empty;
    PrefsCallback(empty, recorder);
    EXPECT_EQ(empty.backColor(), kBackground);
    EXPECT_EQ(
        recorder.calls(),
        QStringList({"Wex_GetInterfacePen(\"background\")", "Wex_GetInterfacePen(\"outline\")",
                     "Wex_GetInterfacePen(\"text\")", "Wex_GetInterfacePen(\"textbackground\")",
                     "Wex_GetInterfacePen(\"trim\")"}));
}

class SettingsTheming : public ::testing::Test {
  protected:
    // Every read writes into this folder, so it must exist.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    InterfaceSettings read(const std::map<QString, QString>& values) {
        // The store is cleared first, so each read sees only the values given here. sync writes
        // them out before InterfaceSettings::read reads the store.
        QSettings store(dir.filePath("wexfield.ini"), QSettings::IniFormat);
        store.clear();
        store.beginGroup("Startup");
        for (const auto& [k, v] : values)
            store.setValue(k, v);
        store.endGroup();
        store.sync();
        return InterfaceSettings::read(store);
    }
    QTemporaryDir dir;
};

TEST_F(SettingsTheming, DefaultsWhenAbsentOrNotAWholeNumber) {
    // Values that are not whole numbers in range fall back to defaults, as 12.5, "dark" and
    // 99999999999 (past 32 bits) all do. " 255 " is trimmed and accepted. Keys missing from the
    // file take defaults too.
    const InterfaceSettings s = read({{"Shine_Color", "12.5"},
                                      {"Shadow_Color", "dark"},
                                      {"Button_Fill_Color", " 255 "},
                                      {"Scroll_Bar_Color", "99999999999"}});
    EXPECT_EQ(s.Shine_Color, 0xE0E0E0);
    EXPECT_EQ(s.Shadow_Color, 0x202020);
    EXPECT_EQ(s.Button_Fill_Color, 255);
    EXPECT_EQ(s.Scroll_Bar_Color, 0xFFFFFF);
    EXPECT_EQ(s.Textbox_Text_Color, 0x88EEFF);
    EXPECT_EQ(s.Borderless_Tabs, 0);
}

TEST_F(SettingsTheming, ButtonsByTagAndBorderlessRules) {
    // Borderless_Buttons -1 does not make buttons borderless, while Borderless_Scrollers treats
    // any non-zero value as borderless. Shine_Color 1 becomes the buttons' Highlight.
    const InterfaceSettings s =
        read({{"Borderless_Buttons", "-1"}, {"Borderless_Scrollers", "-1"}, {"Shine_Color", "1"}});
    GalleryForm g;
    auto* setting = g.form.add<kv_button>();
    auto* action = g.form.add<kv_button>();
    auto* tool = g.form.add<kv_button>();
    auto* colour = g.form.add<kv_button>();
    auto* lower = g.form.add<kv_button>();
    // Tags pick special fills: Setting, Action and Tool get their own colours and gradient 1.3.
    // Color keeps the fill it already had, and a lowercase tag matches none of them and gets the
    // plain button fill.
    setting->setProperty("Tag", "Setting");
    action->setProperty("Tag", "Action");
    tool->setProperty("Tag", "Tool");
    colour->setProperty("Tag", "Color");
    lower->setProperty("Tag", "setting");  // tags compare with case
    colour->setProperty("BackColor", 0x123456);
    g.label->setProperty("ForeColor", 0x777777);
    PrefsCallback(g.form, s);

    EXPECT_EQ(g.form.backColor(), 0x9E958F);
    EXPECT_EQ(prop(g.check, "BackColor"), 0x9E958F);
    EXPECT_EQ(prop(g.text, "BackColor"), s.Textbox_Fill_Color);
    EXPECT_EQ(prop(g.combo, "ForeColor"), s.Textbox_Text_Color);
    EXPECT_EQ(prop(g.files, "BackColor"), s.Textbox_Fill_Color);
    // Labels get text colour 0, replacing the 0x777777 set before theming.
    EXPECT_EQ(prop(g.label, "ForeColor"), 0);
    EXPECT_EQ(prop(g.button, "BackColor"), s.Button_Fill_Color);
    EXPECT_EQ(prop(g.button, "Highlight"), 1);
    EXPECT_FLOAT_EQ(gradient(g.button), 1.2f);
    EXPECT_FALSE(g.button->property("Borderless").toBool());  // only exactly 1 is borderless
    for (auto [b, c] :
         {std::pair{setting, s.Special_Setting_Color}, std::pair{action, s.Special_Action_Color},
          std::pair{tool, s.Special_Tool_Color}}) {
        EXPECT_EQ(prop(b, "BackColor"), c);
        EXPECT_FLOAT_EQ(gradient(b), 1.3f);
    }
    EXPECT_EQ(prop(lower, "BackColor"), s.Button_Fill_Color);
    EXPECT_EQ(prop(colour, "BackColor"), 0x123456);
    // Sliders fill with Scroll_Fill_Color and draw their thumb in Scroll_Bar_Color. Being
    // borderless, their bevel takes the fill colour too.
    EXPECT_EQ(prop(g.slider, "BackColor"), s.Scroll_Fill_Color);
    EXPECT_EQ(prop(g.slider, "ForeColor"), s.Scroll_Bar_Color);
    EXPECT_EQ(prop(g.slider, "Highlight"), s.Scroll_Fill_Color);  // any non-zero: borderless
    EXPECT_EQ(prop(g.slider, "Shadow"), s.Scroll_Fill_Color);
}

TEST_F(SettingsTheming, BorderedSlidersAndBorderlessButtons) {
    // The reverse case: Borderless_Buttons 1 makes buttons borderless, and Borderless_Scrollers 0
    // gives sliders the Shine and Shadow bevel.
    const InterfaceSettings s = read({{"Borderless_Buttons", "1"}, {"Borderless_Scrollers", "0"}});
    GalleryForm g;
    PrefsCallback(g.form, s);
    EXPECT_TRUE(g.button->property("Borderless").toBool());
    EXPECT_EQ(prop(g.slider, "Highlight"), s.Shine_Color);
    EXPECT_EQ(prop(g.slider, "Shadow"), s.Shadow_Color);
}

// The columns where a tiled pattern's marker pixel lands.
std::vector<int> markerColumns(Canvas& c, int32_t marker) {
    // Scans only row 0, from the left edge to the canvas's scale width.
    std::vector<int> cols;
    for (int x = 0; x < c.scaleWidth(); ++x)
        if (c.point(x, 0) == marker) cols.push_back(x);
    return cols;
}

TEST(DrawPattern, TilesFromTheCornerAndIgnoresEmptyPatterns) {
    Form form;
    form.setFixedSize(100, 40);
    form.show();
    Canvas& canvas = *form.canvas();
    ASSERT_EQ(canvas.scaleWidth(), 100);
    // A 30x30 blue tile with one red corner pixel. point() returns colours in the same 0xBBGGRR
    // form as the colour properties, so the red marker reads as 0x0000FF.
    QImage tile(30, 30, QImage::Format_RGB32);
    tile.fill(QColor(0, 0, 255));
    tile.setPixelColor(0, 0, QColor(255, 0, 0));
    Draw_Pattern(canvas, tile);
    // Tiles start at the left edge and repeat every 30 pixels, so the fourth tile, at 90, is cut
    // off at the form's 100-pixel width.
    EXPECT_EQ(markerColumns(canvas, 0x0000FF), (std::vector<int>{0, 30, 60, 90}));
    EXPECT_EQ(canvas.point(0, 30), 0x0000FF);  // second row of tiles

    canvas.clear();
    // After clear, a pixel away from any marker gives the canvas's bare colour to compare against.
    const int32_t background = canvas.point(5, 5);
    // A null image and an image of zero width both draw nothing.
    Draw_Pattern(canvas, QImage());
    Draw_Pattern(canvas, QImage(0, 10, QImage::Format_RGB32));
    EXPECT_EQ(canvas.point(5, 5), background);

    // Once the form is hidden, drawing leaves the canvas as it was.
    form.hide();
    Draw_Pattern(canvas, tile);
    EXPECT_EQ(canvas.point(5, 5), background);  // nothing painted while hidden
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    // A full QApplication is needed because these tests create and show widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "theming_test.moc"
