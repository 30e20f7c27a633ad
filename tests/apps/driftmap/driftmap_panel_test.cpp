/*
 * Tests the ForceField panel of Driftmap_pm against an in-process host, from the host calls it
 * makes at start to layout, mode buttons, sliders, freeing, help, theming and a refused hand-over.
 * PanelTest::SetUp gives the host model a 40x30 pattern picture and two interface pens, then
 * builds the four force fields from the buffers that model hands out, so each test can compare the
 * planes the host holds with the encoding of the field it expects. loadPenCalls and fieldHandOver
 * build the call lists the tests expect, and ForwardingHost lets a test make chosen host calls
 * fail while every other call reaches the real model.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "apps/Driftmap_pm/force_field_window.h"
#include "forcefield/field_encoding.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "frame/theming.h"
#include "in_process_host.h"

namespace wex {
namespace {

using forcefield::ForceFields;
using forcefield::VectorField;
using Mode = ForceFieldWindow::Mode;

// These sizes must agree with the "40x30" in kFieldPlanes, the text the host logs for the planes
// the panel sends.
constexpr int32_t kW = 40, kH = 30;
const QString kFieldPlanes = "Wex_SetFF(plane 40x30, plane 40x30)";

// A host whose calls all reach `inner`; tests override the ones that fail.
class ForwardingHost : public HostObject {
  public:
    explicit ForwardingHost(HostObject& inner) : inner_(inner) {}
// WEX_HOST_METHODS applies this macro once per host method, giving its return type, name,
// parameter list and argument list, so each method becomes an override that passes the call on to
// inner_.
#define WEX_FORWARD(R, name, params, args) \
    R name params override {               \
        return inner_.name args;           \
    }
    WEX_HOST_METHODS(WEX_FORWARD)
#undef WEX_FORWARD

  private:
    // Held by reference, so the wrapped host must outlive this object.
    HostObject& inner_;
};

class OutlinePenFails : public ForwardingHost {
  public:
    using ForwardingHost::ForwardingHost;
    int32_t Wex_GetInterfacePen(const QString& role) override {
        // Only the "outline" role throws; the panel is expected to skip each assignment that needs
        // this pen and go on loading.
        if (role == "outline") throw HostError("Wex_GetInterfacePen", "no such pen");
        return ForwardingHost::Wex_GetInterfacePen(role);
    }
};

// The pens the panel asks for at load, one per assignment: the window, both
// sliders, all six buttons, both lines.
QStringList loadPenCalls() {
    // Order of assignment: the window's background first, then outline, outline, background for
    // each slider, background, outline, outline for each button, and outline for each line, which
    // gives 1 + 6 + 18 + 2 = 27 calls.
    QStringList calls{"background"};
    for (int i = 0; i < 2; ++i)
        calls << "outline"
              << "outline"
              << "background";
    for (int i = 0; i < 6; ++i)
        calls << "background"
              << "outline"
              << "outline";
    calls << "outline"
          << "outline";
    // Wraps each role in the call text the host logs, such as Wex_GetInterfacePen("outline").
    for (QString& c : calls)
        c = "Wex_GetInterfacePen(\"" + c + "\")";
    return calls;
}

// The default settings match the sliders at start: power 10 is sent as 1 and drag 5 as 0.05, so
// power is divided by 10 and drag by 100.
QStringList fieldHandOver(const QString& settings = "1, 0.05, 0, 0, 0") {
    return {"Wex_CreateFF()", kFieldPlanes, "Wex_SetFFSettings(" + settings + ")"};
}

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.model.setPicture(testing::patternPlanes(kW, kH));
        h.model.setInterfacePen("background", 0x112233);
        h.model.setInterfacePen("outline", 0x445566);
        // The fields are built from the same buffers the panel fetches, so a test can state which
        // of them the host should hold.
        fields = forcefield::BuildForceFields(kW, kH, h.model.Wex_GetRBuffer(),
                                              h.model.Wex_GetGBuffer(), h.model.Wex_GetBBuffer());
    }
    // Takes any HostObject, so a test can pass a wrapper such as OutlinePenFails around h.host
    // while the services stay h.services.
    void start(HostObject& host) {
        ASSERT_TRUE(startDriftmap(host, h.services));
        w = h.window<ForceFieldWindow>("ForceField");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
    }
    void start() { start(h.host); }
    // The field the host holds is the encoding of `field`.
    void expectHostHolds(const VectorField& field) {
        // An ASSERT in a void helper returns from the helper only, so the test goes on after a
        // failure here.
        ASSERT_TRUE(h.model.forceFieldCreated());
        const forcefield::EncodedField e = forcefield::encodeField(field);
        EXPECT_TRUE(h.model.forceFieldX() == e.BX);
        EXPECT_TRUE(h.model.forceFieldY() == e.BY);
    }
    std::vector<bool> modesOn() const {
        std::vector<bool> on;
        for (Mode m : {Mode::Contour, Mode::Slope, Mode::Hue, Mode::Value})
            on.push_back(w->modeButton(m)->isOn());
        return on;
    }

    testing::InProcessHost h;
    ForceFields fields;
    ForceFieldWindow* w = nullptr;
};

TEST_F(PanelTest, StartsByFetchingTheComputingThenHandsOverAndSendsTheContour) {
    // What the pointer had been through when each host call came.
    QMap<QString, int> pointerCallsAt;
    h.host.setListener([&](const QString& call) {
        // Stores, for each call name (the text before '('), how many pointer service calls had
        // been made when the call came; a repeated name keeps only its last count.
        pointerCallsAt.insert(call.section('(', 0, 0), static_cast<int>(h.services.calls().size()));
    });
    start();
    QStringList expected{"Wex_BufferWidth()",  "Wex_BufferHeight()",
                         "Wex_GetRBuffer()",   "Wex_GetGBuffer()",
                         "Wex_GetBBuffer()",   "Wex_GetABuffer()",
                         "Wex_GetAlphabits()", "Wex_SendFormObject(form /Forms/ForceField, 0)"};
    expected << loadPenCalls() << fieldHandOver();
    EXPECT_EQ(h.host.calls(), expected);

    // The fields are made under the hourglass after the fetch and before the
    // window is handed over; the hand-over at load has its own hourglass.
    EXPECT_EQ(pointerCallsAt.value("Wex_GetAlphabits"), 0);
    // Three pointer calls, one mousePointer read and two setMousePointer calls, had finished
    // before the form was sent, so the fields were built under the first hourglass.
    EXPECT_EQ(pointerCallsAt.value("Wex_SendFormObject"), 3);
    const std::vector<ServiceCall> busy{
        {"mousePointer", {}}, {"setMousePointer", {"Hourglass"}}, {"setMousePointer", {"Default"}}};
    std::vector<ServiceCall> twice = busy;
    twice.insert(twice.end(), busy.begin(), busy.end());
    // The busy sequence appears twice: once around building the fields and once around the
    // hand-over at load.
    EXPECT_EQ(h.services.calls(), twice);

    expectHostHolds(fields.ContourField);
    EXPECT_EQ(h.model.forceFieldSettings(), (host::ForceFieldSettings{1.0f, 0.05f, 0, 0, 0}));
    EXPECT_EQ(modesOn(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(PanelTest, ControlsSitAtTheirDesignPlaces) {
    start();
    EXPECT_EQ(w->caption(), "ForceField");
    EXPECT_EQ(w->size(), QSize(251, 163));
    struct Expected {
        QWidget* control;
        QRect place;
        const char* caption;
        const char* tag;
        const char* tip;
    };
    const Expected buttons[] = {
        {w->modeButton(Mode::Contour),
         {6, 36, 59, 19},
         "Contour",
         "Setting",
         "Use the contour of shapes in your image as a forcefield"},
        {w->modeButton(Mode::Slope),
         {66, 36, 59, 19},
         "Slope",
         "Setting",
         "Use the slope of shapes in your image as a forcefield"},
        {w->modeButton(Mode::Hue),
         {126, 36, 59, 19},
         "Hue",
         "Setting",
         "Use the angle of the hue as a forcefield."},
        {w->modeButton(Mode::Value),
         {186, 36, 59, 19},
         "Value",
         "Setting",
         "The value of the image determines the forcefield."},
        {w->freeButton(), {44, 140, 97, 17}, "Free forcefield", "Action", ""},
        {w->helpButton(), {148, 140, 97, 17}, "Help...", "Action", ""},
    };
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.caption);
        // Every entry in buttons is a kv_button, which this cast relies on to read caption, tag
        // and toggle state.
        auto* button = static_cast<kv_button*>(e.control);
        EXPECT_EQ(button->geometry(), e.place);
        EXPECT_EQ(button->caption(), e.caption);
        EXPECT_EQ(button->tag(), e.tag);
        EXPECT_EQ(button->toolTip(), e.tip);
        // Only the buttons tagged "Setting", the four modes, toggle; the "Action" buttons do not.
        EXPECT_EQ(button->isToggle(), QString(e.tag) == "Setting");
    }
    const Expected sliders[] = {
        {w->powerSlider(),
         {78, 78, 150, 17},
         "",
         "",
         "This is the strength at which he forcefield effects the velocity of the particles."},
        {w->dragSlider(),
         {78, 102, 150, 17},
         "",
         "",
         "This setting forces the particle to follow the motion of the forcefield more "
         "closely."},
    };
    for (const Expected& e : sliders) {
        EXPECT_EQ(e.control->geometry(), e.place);
        EXPECT_EQ(e.control->toolTip(), e.tip);
    }
    EXPECT_EQ(w->powerSlider()->value(), 10);
    EXPECT_EQ(w->dragSlider()->value(), 5);
    // The power slider keeps the maximum of a default HProp rather than a range of its own.
    EXPECT_EQ(w->powerSlider()->max(), HProp().max()) << "the slider's own range";

    QStringList labels;
    QList<QRect> labelPlaces;
    QList<int> lineRows;
    for (int i = 0; i < w->controlCount(); ++i) {
        if (auto* label = qobject_cast<Label*>(w->control(i))) {
            labels << label->text();
            labelPlaces << label->geometry();
        }
        if (auto* line = qobject_cast<SeparatorLine*>(w->control(i))) {
            EXPECT_EQ(line->x1(), 0);
            EXPECT_EQ(line->x2(), 250);
            // Each separator runs across the window from x 0 to 250 and is horizontal, so one row
            // describes it.
            EXPECT_EQ(line->y1(), line->y2());
            lineRows << line->y1();
        }
    }
    // The captions, and the readouts of power and drag right of the sliders.
    EXPECT_EQ(labels,
              QStringList({"ForceField based on...", "Power", "Force drag", "1.0", "0.05"}));
    EXPECT_EQ(labelPlaces[0].topLeft(), QPoint(14, 12));
    EXPECT_EQ(labelPlaces[1].topLeft(), QPoint(-10, 80));
    EXPECT_EQ(labelPlaces[2].topLeft(), QPoint(-10, 104));
    EXPECT_EQ(labelPlaces[3], QRect(229, 80, 22, 14));
    EXPECT_EQ(labelPlaces[4], QRect(229, 104, 22, 14));
    EXPECT_EQ(labelPlaces[1].width(), 73);
    EXPECT_EQ(lineRows, QList<int>({64, 132}));
}

TEST_F(PanelTest, ModeButtonsActAsOneGroupAndSendTheirField) {
    start();
    const struct {
        Mode mode;
        const VectorField* field;
    } clicks[] = {{Mode::Slope, &fields.SlopeField},     {Mode::Hue, &fields.HueField},
                  {Mode::Value, &fields.ValueField},     {Mode::Value, &fields.ValueField},
                  {Mode::Contour, &fields.ContourField}, {Mode::Contour, &fields.ContourField}};
    // Value and Contour are each clicked twice in a row, to check that clicking the button already
    // on sends its field again.
    for (const auto& c : clicks) {
        SCOPED_TRACE(w->modeButton(c.mode)->caption().toStdString());
        h.host.clear();
        QTest::mouseClick(w->modeButton(c.mode), Qt::LeftButton);
        // The button that was on already stays on and sends its field again.
        EXPECT_EQ(h.host.calls(), fieldHandOver());
        std::vector<bool> only(4, false);
        // Exactly one mode is on after each click, which is what makes the four buttons one group.
        only[c.mode] = true;
        EXPECT_EQ(modesOn(), only);
        expectHostHolds(*c.field);
    }
}

TEST_F(PanelTest, SlidersSendOnlyTheSettings) {
    start();
    h.host.clear();
    // The power slider gets focus first; each Right key then raises the slider by one step, from
    // 10 to 11 for power (sent as 1.1) and from 5 to 6 for drag (0.06).
    w->powerSlider()->setFocus();
    QTest::keyClick(w->powerSlider(), Qt::Key_Right);
    QTest::keyClick(w->dragSlider(), Qt::Key_Right);
    EXPECT_EQ(h.host.calls(), QStringList({"Wex_SetFFSettings(1.1, 0.05, 0, 0, 0)",
                                           "Wex_SetFFSettings(1.1, 0.06, 0, 0, 0)"}));
    h.host.clear();
    w->powerSlider()->setValue(25);
    w->dragSlider()->setValue(40);
    EXPECT_EQ(h.host.calls(), QStringList({"Wex_SetFFSettings(2.5, 0.06, 0, 0, 0)",
                                           "Wex_SetFFSettings(2.5, 0.4, 0, 0, 0)"}));
    // The numbers sent show beside the sliders.
    EXPECT_EQ(w->powerReadout()->text(), "2.5");
    // The drag readout shows two decimals ("0.40") although the call text shows 0.4.
    EXPECT_EQ(w->dragReadout()->text(), "0.40");
    EXPECT_TRUE(w->powerReadout()->isVisible());
    EXPECT_EQ(h.model.forceFieldSettings(), (host::ForceFieldSettings{2.5f, 0.4f, 0, 0, 0}));
    expectHostHolds(fields.ContourField);
    // A mode click sends the settings the sliders show.
    h.host.clear();
    QTest::mouseClick(w->modeButton(Mode::Hue), Qt::LeftButton);
    // A mode click sends the settings the sliders show now, not the defaults.
    EXPECT_EQ(h.host.calls(), fieldHandOver("2.5, 0.4, 0, 0, 0"));
}

TEST_F(PanelTest, FreeDropsTheFieldAndAModeClickSendsItAgain) {
    start();
    QTest::mouseClick(w->modeButton(Mode::Slope), Qt::LeftButton);
    h.host.clear();
    QTest::mouseClick(w->freeButton(), Qt::LeftButton);
    // Free sends only Wex_FreeFF; the Slope button stays on, so clicking it again sends the Slope
    // field.
    EXPECT_EQ(h.host.calls(), QStringList({"Wex_FreeFF()"}));
    EXPECT_FALSE(h.model.forceFieldCreated());
    EXPECT_EQ(modesOn(), (std::vector<bool>{false, true, false, false}));
    QTest::mouseClick(w->modeButton(Mode::Slope), Qt::LeftButton);
    expectHostHolds(fields.SlopeField);
}

TEST_F(PanelTest, HelpShowsItsThreeParagraphs) {
    start();
    h.host.clear();
    h.services.clearCalls();
    QTest::mouseClick(w->helpButton(), Qt::LeftButton);
    const QString text =
        "A force field is created from the image in your buffer.  It is used as a vector field "
        "that modifies the trajectory of your particles, much like objects moving through a "
        "strong breeze, or current.\n\n"
        "To use a forcefield, first start with an interesting image in your buffer.  Some "
        "images will work better than others.  A YUV plasma noise filter works will to create "
        "billowy forces.  next, run  the forcefield plugin.  It will create a forcefield from "
        "your image and keep it in memory until it is freed, or until a new buffer is "
        "created.\n\n"
        "As long as the plugin is running, you can change the forcefield from the original "
        "image.  When you close the plugin, the forcefield will stay available, but you won't "
        "be able to change it.";
    // Help goes through the services' message box as one Information box and calls nothing on the
    // host.
    ASSERT_EQ(h.services.callsOf("messageBox").size(), 1u);
    const QStringList args = h.services.callsOf("messageBox")[0].args;
    EXPECT_EQ(args.value(0), text);
    EXPECT_EQ(args.value(1), "Information");
    EXPECT_TRUE(h.host.calls().isEmpty());
}

TEST_F(PanelTest, LoadColoursFromThePens) {
    start();
    EXPECT_EQ(w->backColor(), 0x112233);
    QList<QObject*> edged{w->powerSlider(), w->dragSlider(), w->freeButton(), w->helpButton()};
    for (Mode m : {Mode::Contour, Mode::Slope, Mode::Hue, Mode::Value})
        edged << w->modeButton(m);
    for (QObject* c : edged) {
        SCOPED_TRACE(c->metaObject()->className());
        EXPECT_EQ(c->property("BackColor").toInt(), 0x112233);
        EXPECT_EQ(c->property("Highlight").toInt(), 0x445566);
        EXPECT_EQ(c->property("Shadow").toInt(), 0x445566);
    }
    for (int i = 0; i < w->controlCount(); ++i) {
        if (auto* line = qobject_cast<SeparatorLine*>(w->control(i))) {
            EXPECT_EQ(line->borderColor(), 0x445566);
        }
        if (auto* label = qobject_cast<Label*>(w->control(i))) {
            // Labels get the fixed light text colour 0xF0F0F0 rather than a pen colour.
            EXPECT_EQ(label->foreColor(), 0xF0F0F0) << "light text on the dark window";
        }
    }
}

TEST_F(PanelTest, AFailingPenIsSkippedAssignmentByAssignment) {
    OutlinePenFails host(h.host);
    start(host);
    EXPECT_EQ(w->backColor(), 0x112233);
    EXPECT_EQ(w->freeButton()->backColor(), 0x112233);
    // Where the outline pen fails, the designed colour 0x404040 stays, while the background
    // assignments from the other pen still apply.
    EXPECT_EQ(w->freeButton()->highlight(), 0x404040);  // as designed
    EXPECT_EQ(w->dragSlider()->shadow(), 0x404040);
    EXPECT_EQ(w->dragSlider()->backColor(), 0x112233);
    EXPECT_TRUE(h.services.callsOf("messageBox").empty());
    // The failed pen does not stop loading: the last three calls are still the full field
    // hand-over.
    EXPECT_EQ(h.host.calls().mid(h.host.calls().size() - 3), fieldHandOver());
    expectHostHolds(fields.ContourField);
}

TEST_F(PanelTest, PrefsCallbackThemesFromTheStoredSettings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points user-scope INI settings at the temporary directory, so the values written below are
    // the ones the panel reads.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    {
        // The store goes out of scope before start, so the values are written before the panel
        // opens the settings.
        const auto store = openInterfaceSettings();
        store->setValue("Startup/Special_Setting_Color", "1234567");
        store->setValue("Startup/Borderless_Buttons", "1");
        store->setValue("Startup/Borderless_Scrollers", "-1");
    }
    start();
    h.host.clear();
    // prefsCallback themes from the stored settings alone: no pen is asked of the host.
    w->prefsCallback();
    EXPECT_TRUE(h.host.calls().isEmpty()) << "no pens are asked for";
    EXPECT_EQ(w->backColor(), kSettingsWindowColour);
    for (Mode m : {Mode::Contour, Mode::Slope, Mode::Hue, Mode::Value}) {
        EXPECT_EQ(w->modeButton(m)->backColor(), 1234567);
        // Mode buttons take the stored special setting colour 1234567, a gradient of 1.3 and,
        // because Borderless_Buttons is "1", no border.
        EXPECT_FLOAT_EQ(w->modeButton(m)->gradient(), 1.3f);
        EXPECT_TRUE(w->modeButton(m)->isBorderless());
    }
    EXPECT_EQ(w->helpButton()->backColor(), InterfaceSettings{}.Special_Action_Color);
    EXPECT_EQ(w->powerSlider()->backColor(), InterfaceSettings{}.Scroll_Fill_Color);
    EXPECT_EQ(w->powerSlider()->highlight(), InterfaceSettings{}.Scroll_Fill_Color);
}

TEST_F(PanelTest, AFailingHandOverIsReportedAndThePanelStays) {
    start();
    // The user made a new picture of another size while the panel runs: the
    // host refuses a field of the old size.
    h.model.setPicture(testing::patternPlanes(kW + 5, kH));
    // The Hue field is still built at 40x30, while the host now holds a 45x30 picture and so
    // refuses the planes.
    QTest::mouseClick(w->modeButton(Mode::Hue), Qt::LeftButton);
    // The refusal shows as a single service message naming Wex_SetFF; the panel stays loaded, the
    // pointer is back to Default and Hue stays on.
    ASSERT_EQ(h.serviceMessages().size(), 1);
    EXPECT_TRUE(h.serviceMessages()[0].contains("Wex_SetFF"))
        << h.serviceMessages()[0].toStdString();
    EXPECT_TRUE(w->isLoaded());
    EXPECT_EQ(h.services.mousePointer(), MousePointer::Default);
    EXPECT_EQ(modesOn(), (std::vector<bool>{false, false, true, false}));
}

}  // namespace
}  // namespace wex
