/*
 * Tests for the forms controls, driven both through typed setters and through the by-name helpers
 * setControlProperty, callControlMethod and controlKind. Most tests add controls to a Form and set
 * values. They then check the stored values, the signals caught by QSignalSpy, or pixels grabbed
 * from the drawn widget. Colours pass as 0x00BBGGRR integers, so a value such as 0x0000FF must
 * appear red on screen. The first test uses makeGalleryForm as a catalogue, which must hold at
 * least one control of each ControlKind.
 */
#include <gtest/gtest.h>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

#include "forms/colour.h"
#include "forms/control.h"
#include "forms/controls.h"
#include "forms/font.h"
#include "forms/form.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "forms/timer.h"
#include "gallery_form.h"

namespace wex {
namespace {

TEST(Controls, GalleryHoldsOneControlOfEveryKind) {
    const auto form = makeGalleryForm();
    std::multiset<ControlKind> kinds;
    for (int i = 0; i < form->controlCount(); ++i)
        kinds.insert(controlKind(form->control(i)));
    // The loop treats ControlKind as numbered from 0 up to Other, with Other last; a kind placed
    // after Other, or a gap in the values, would escape this check.
    for (int k = 0; k < static_cast<int>(ControlKind::Other); ++k)
        EXPECT_GE(kinds.count(static_cast<ControlKind>(k)), 1u) << "kind " << k;
    EXPECT_EQ(kinds.count(ControlKind::Other), 0u);
    // The form itself and a null pointer both classify as Other, so controlKind gives a result for
    // any QObject pointer, null included.
    EXPECT_EQ(controlKind(form.get()), ControlKind::Other);
    EXPECT_EQ(controlKind(nullptr), ControlKind::Other);
}

// Every property the programs set: written by name, read back by name, and
// its change signal raised once for a change and not for the same value.
TEST(Controls, PropertiesSetByNameReadBackAndSignalRealChangesOnly) {
    Form form;
    struct Case {
        QObject* control;
        const char* name;
        QVariant value;
        QVariant expected;
    };
    // Value and expected may differ in type, as with 0x665555u against an int or 1.1 against 1.1f;
    // the read-back goes through the property's own type, so Gradient comes back as a float.
    const Case cases[] = {
        {form.add<CheckBox>(), "BackColor", 0x123456, 0x123456},
        {form.add<CheckBox>(), "Value", 2, 2},
        {form.add<CheckBox>(), "Caption", "Save undos", "Save undos"},
        {form.add<Frame>(), "BackColor", 0x9E958F, 0x9E958F},
        {form.add<TextBox>(), "BackColor", 0x665555u, 0x665555},
        {form.add<TextBox>(), "ForeColor", 0x88EEFF, 0x88EEFF},
        {form.add<ComboBox>(), "ForeColor", 0x88EEFF, 0x88EEFF},
        {form.add<Label>(), "ForeColor", 0xCA9793, 0xCA9793},
        {form.add<Label>(), "Alignment", 2, 2},
        {form.add<Label>(), "Transparent", true, true},
        {form.add<ListBox>(), "BackColor", 0x665555, 0x665555},
        {form.add<OptionButton>(), "BackColor", 0x010203, 0x010203},
        {form.add<PictureBox>(), "BackColor", 0x404040, 0x404040},
        {form.add<SeparatorLine>(), "BorderColor", 0x404040, 0x404040},
        {form.add<SeparatorLine>(), "Y2", 64, 64},
        {form.add<OneShotTimer>(), "Interval", 100, 100},
        {form.add<kv_button>(), "Highlight", 0xE0E0E0, 0xE0E0E0},
        {form.add<kv_button>(), "Gradient", 1.1, 1.1f},
        {form.add<kv_button>(), "Tag", "Setting", "Setting"},
        {form.add<kv_button>(), "Borderless", true, true},
        {form.add<kv_button>(), "Value", true, true},
        {form.add<HProp>(), "ForeColor", 0xEEEEEEu, 0xEEEEEE},
        {form.add<HProp>(), "Shadow", 0x202020, 0x202020},
        {form.add<HProp>(), "Max", 400, 400},
        {form.add<KV_Button3>(), "BackColor", 0xC0C0C0 ^ 0x10, 0xC0C0C0 ^ 0x10},
        {&form, "Caption", "ForceField", "ForceField"},
        {&form, "BackColor", 0x9E958F, 0x9E958F},
    };
    for (const Case& c : cases) {
        const QMetaObject* meta = c.control->metaObject();
        // A name the class lacks gives index -1 and an invalid property with no notify signal, so
        // the ASSERT below stops the whole test at the first such case.
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.name));
        SCOPED_TRACE(QString("%1.%2").arg(meta->className(), c.name).toStdString());
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy changes(c.control, property.notifySignal());
        EXPECT_TRUE(setControlProperty(c.control, c.name, c.value));
        EXPECT_EQ(c.control->property(c.name), c.expected);
        // The second write repeats the same value: it must still report success, while the spy
        // count of exactly 1 shows that no second change signal fired.
        EXPECT_TRUE(setControlProperty(c.control, c.name, c.value));
        EXPECT_EQ(changes.count(), 1);
    }
}

TEST(Controls, SettingAMissingPropertyFailsAndLeavesTheControlAlone) {
    Form form;
    auto* option = form.add<OptionButton>();
    auto* picture = form.add<PictureBox>();
    auto* timer = form.add<OneShotTimer>();
    auto* icon = form.add<KV_Button3>();
    const std::pair<QObject*, const char*> cases[] = {
        {option, "Highlight"}, {picture, "Gradient"}, {timer, "BackColor"},  {icon, "Borderless"},
        {icon, "Tag"},         {&form, "ForeColor"},  {nullptr, "BackColor"}};
    for (const auto& [control, name] : cases) {
        // Each name is absent from that class, or the object is null; false is expected either
        // way, and nothing may crash.
        EXPECT_FALSE(setControlProperty(control, name, 0x404040)) << name;
        if (control) {
            // QObject::setProperty with an unknown name would add a dynamic property, so an empty
            // list shows that setControlProperty refused rather than falling back to that.
            EXPECT_TRUE(control->dynamicPropertyNames().isEmpty()) << name;
        }
    }
    // Read-only properties fail too.
    EXPECT_FALSE(setControlProperty(picture, "ScaleWidth", 10));
}

TEST(Controls, MethodsAreCalledByNameWhereTheyExist) {
    Form form;
    // Gives true where the class has the named method; Label has no Refresh and a null pointer has
    // nothing to call, so both give false.
    EXPECT_TRUE(callControlMethod(form.add<kv_button>(), "Refresh"));
    EXPECT_TRUE(callControlMethod(form.add<HProp>(), "Relayout"));
    EXPECT_FALSE(callControlMethod(form.add<Label>(), "Refresh"));
    EXPECT_FALSE(callControlMethod(nullptr, "Refresh"));
}

// Colours given as 0x00BBGGRR must reach the screen as the right red, green
// and blue, on the parts of the control they name.
TEST(Controls, ColoursShowWhereTheyBelong) {
    Form form;
    auto* label = form.add<Label>();
    label->setGeometry(0, 0, 40, 20);
    label->setBackColor(0x0000FF);  // red
    label->setForeColor(0xFF0000);  // blue
    // Pixel (1,1) lies inside the label, away from the text; back colour 0x0000FF read as
    // 0x00BBGGRR has red 0xFF, hence qRgb(255, 0, 0).
    EXPECT_EQ(label->grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    auto* check = form.add<CheckBox>();
    check->setGeometry(0, 0, 80, 20);
    check->setBackColor(0x00FF00);
    // Column 79 is the last of the 80-pixel-wide box, so this checks that the back colour fills
    // the whole width and not only the area near the tick.
    EXPECT_EQ(check->grab().toImage().pixel(79, 1), qRgb(0, 255, 0));

    auto* text = form.add<TextBox>();
    text->setForeColor(0x88EEFF);
    // 0x88EEFF splits as blue 0x88, green 0xEE and red 0xFF, so the palette holds QColor(0xFF,
    // 0xEE, 0x88).
    EXPECT_EQ(text->palette().color(QPalette::Active, QPalette::Text), QColor(0xFF, 0xEE, 0x88));
    // Disabled text keeps its own look.
    EXPECT_NE(text->palette().color(QPalette::Disabled, QPalette::Text), QColor(0xFF, 0xEE, 0x88));
}

TEST(Controls, TransparentLabelShowsWhatLiesUnderIt) {
    Form form;
    form.setBackColor(0x00FF00);
    form.resize(60, 40);
    auto* label = form.add<Label>();
    label->setGeometry(0, 0, 40, 20);
    label->setBackColor(0x0000FF);
    label->setTransparent(true);
    // Pixel (2,2) is inside the label; with transparency on, the form's green shows there instead
    // of the label's red.
    EXPECT_EQ(form.grab().toImage().pixel(2, 2), qRgb(0, 255, 0));
    label->setTransparent(false);
    EXPECT_EQ(form.grab().toImage().pixel(2, 2), qRgb(255, 0, 0));
}

TEST(Controls, FormsUseArialOrItsMetricTwin) {
    const QFont font = formFont();
    EXPECT_TRUE(font.family() == "Arial" || font.family() == "Liberation Sans")
        << font.family().toStdString();
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
    Form form;
    EXPECT_EQ(form.add<Label>()->font(), font);
}

TEST(TextBox, KeyPressFilterSwallowsOrChangesTypedCharacters) {
    TextBox box;
    // The filter takes each typed key by reference: setting it to 0 drops the key and any other
    // value replaces it. Tracing "x7Q-.z #": x, Q and z become 0, the space passes, and # becomes
    // -, giving "7-. -".
    box.setKeyPressFilter([](int16_t& key) {
        if ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z')) key = 0;
        if (key == '#') key = '-';
    });
    QTest::keyClicks(&box, "x7Q-.z #");
    EXPECT_EQ(box.text(), "7-. -");
    // Backspace removes the last character and is not swallowed by the filter.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "7-. ");
    // Pasted text is not filtered.
    box.insert("abc");
    EXPECT_EQ(box.text(), "7-. abc");
}

TEST(CheckBox, ValueIsZeroOneOrTwoAndEveryChangeClicks) {
    CheckBox box;
    QSignalSpy clicks(&box, &CheckBox::Click);
    // The repeated 0 is not a change, so four writes yield three clicks.
    for (int value : {1, 2, 0, 0}) {
        box.setValue(value);
        EXPECT_EQ(box.value(), value);
    }
    EXPECT_EQ(clicks.count(), 3);
    // 5 lies outside 0 to 2; the value stays 0 and no click is raised.
    box.setValue(5);
    EXPECT_EQ(box.value(), 0);
    EXPECT_EQ(clicks.count(), 3);
}

TEST(OptionButton, ButtonsOfOneParentAreOneGroupThatAProgramCanClear) {
    QWidget parent;
    OptionButton a(&parent);
    OptionButton b(&parent);
    QSignalSpy clicksB(&b, &OptionButton::Click);
    a.setValue(true);
    // Both buttons share a parent and so form one exclusive group: checking b clears a.
    b.setValue(true);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(clicksB.count(), 1);
    // A program can clear the checked button and leave none checked, and this clearing raises no
    // click on b.
    b.setValue(false);
    EXPECT_FALSE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
    EXPECT_EQ(clicksB.count(), 1);
}

TEST(ComboBox, NothingIsChosenUntilAskedAndChoosingClicks) {
    ComboBox combo;
    QSignalSpy clicks(&combo, &ComboBox::Click);
    combo.addItems({"Targa", "Bmp"});
    // Adding items leaves no selection, index -1, and raises no click.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(clicks.count(), 0);
    combo.setListIndex(1);
    EXPECT_EQ(combo.property("Text").toString(), "Bmp");
    EXPECT_EQ(clicks.count(), 1);
    // Indexes 2 and -2 lie outside the two items and leave the selection at 1; -1 then clears it,
    // and none of these three calls raises a click.
    combo.setListIndex(2);
    combo.setListIndex(-2);
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.setListIndex(-1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ListBox, ProgramAndMouseSelectionClickAndMouseDownSeesTheNewSelection) {
    ListBox list;
    list.resize(150, 150);
    list.addItems({"Adjust", "    Color adjustment", "    Color add"});
    QSignalSpy clicks(&list, &ListBox::Click);
    list.setListIndex(1);
    EXPECT_EQ(clicks.count(), 1);
    // Row 3 is past the three items, so the selection stays on row 1, and itemText gives an empty
    // string for that row.
    list.setListIndex(3);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.itemText(3), "");

    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    int rowAtMouseDown = -2;
    int buttonAtMouseDown = 0;
    // The handler records the current row at the moment MouseDown fires, so row 0 shows that the
    // selection changes before MouseDown is raised; the left button is reported as 1.
    QObject::connect(&list, &ListBox::MouseDown, [&](int button, int, double, double) {
        rowAtMouseDown = list.currentRow();
        buttonAtMouseDown = button;
    });
    const QPoint onFirstRow = list.visualItemRect(list.item(0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onFirstRow);
    EXPECT_EQ(rowAtMouseDown, 0);
    EXPECT_EQ(buttonAtMouseDown, 1);
    // One click comes from setListIndex(1) and one from the mouse selection.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ImageBox, SizesItselfToItsPicture) {
    ImageBox image;
    image.resize(5, 5);
    // A null image leaves the size as it was; a real image resizes the box to the image's own 30
    // by 12.
    image.setPicture(QImage());
    EXPECT_EQ(image.size(), QSize(5, 5));
    QImage tile(30, 12, QImage::Format_RGB32);
    tile.fill(Qt::red);
    image.setPicture(tile);
    EXPECT_EQ(image.size(), QSize(30, 12));
}

TEST(SeparatorLine, CoversItsEndsAndDrawsInItsColour) {
    QWidget parent;
    parent.resize(260, 100);
    SeparatorLine line(&parent);
    line.setBorderColor(0x0000FF);
    // The ends may come in either order: from (250,64) to (0,64), the box starts at x 0, is 251
    // wide with both end pixels included, and is 1 high.
    line.setEnds(QLine(250, 64, 0, 64));
    EXPECT_EQ(line.geometry(), QRect(0, 64, 251, 1));
    // Moving Y1 to 70 while the other end keeps y 64 makes the box span rows 64 to 70, a height of
    // 7.
    line.setY1(70);
    EXPECT_EQ(line.geometry(), QRect(0, 64, 251, 7));
    // For the vertical line from y 20 to 40, local rows 0, 10 and 20 are the first end, the middle
    // and the last end, all drawn in 0x0000FF, which shows as red.
    line.setEnds(QLine(10, 20, 10, 40));
    const QImage shown = line.grab().toImage();
    for (int y : {0, 10, 20})
        EXPECT_EQ(shown.pixel(0, y), qRgb(255, 0, 0)) << y;
}

}  // namespace
}  // namespace wex
