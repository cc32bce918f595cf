// User input while a handler runs: held during its yields and delivered in order after the
// outermost handler, dropped when it fails or asks for it; paint and resize go through; a
// close request waits for the handler and the window closes even when OnClose fails.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "PlatformFixture.h"
#include "platform/core/Error.h"
#include "platform/qt/FileControls.h"

namespace nametables::testing {
namespace {

// Three buttons and a file list, each recording in the log when its handler runs.
class HoldForm : public TForm {
public:
    explicit HoldForm(std::vector<std::string>& log)
        : first(*this, "first", {8, 8, 100, 25}),
          second(*this, "second", {8, 40, 100, 25}),
          third(*this, "third", {8, 72, 100, 25}),
          flb(*this, "flb", {120, 8, 145, 265}) {
        SetClientSize(300, 300);
        second.OnClick = [&log] { log.push_back("second"); };
        third.OnClick = [&log] { log.push_back("third"); };
        flb.OnChange = [this, &log] {
            log.push_back("flbChange");
            if (yieldInFileChange) {
                Application().ProcessMessages();
                log.push_back("flbChange end");
            }
        };
        OnClose = [this, &log] {
            log.push_back("OnClose");
            if (closeFails) throw Error("settings", "cannot be written");
        };
    }

    TButton first;
    TButton second;
    TButton third;
    TFileListBox flb;
    bool yieldInFileChange = false;
    bool closeFails = false;
};

// Records which of the watched events reach an object.
class EventSpy : public QObject {
public:
    bool Saw(QEvent::Type type) const {
        return std::find(seen_.begin(), seen_.end(), type) != seen_.end();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        seen_.push_back(event->type());
        return false;
    }

private:
    std::vector<QEvent::Type> seen_;
};

void Click(TButton& button) {
    QTest::mouseClick(button.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

// A click as the window system brings it: to the window, which passes it to the control.
void ClickThroughTheWindow(TForm& form, TButton& button) {
    QWidget& widget = *button.Widget();
    QTest::mouseClick(form.Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget.mapTo(form.Widget(), QPoint(10, 10)));
}

void PressDown(TFileListBox& list) { QTest::keyClick(list.Widget(), Qt::Key_Down); }

// Lets the posted events (delivered input among them) run, as the event loop would.
void RunEventLoopOnce() { QCoreApplication::processEvents(); }

class HeldInput : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        root.Write("a.img", "a");
        root.Write("b.img", "b");
        form_ = &Create<HoldForm>(root.Path(), log);
        RunEventLoopOnce();
        log.clear();
    }

    // Runs `during` while the first button's handler yields.
    void DuringTheYield(std::function<void()> during) {
        QTimer::singleShot(0, [this, during] {
            EXPECT_TRUE(Application().InHandler());
            during();
            log.push_back("input sent");
        });
    }

    std::vector<std::string> log;
    HoldForm* form_ = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(HeldInput, InputDuringANestedYieldRunsAfterTheOutermostHandlerInOrder) {
    HoldForm& form = *form_;
    form.first.OnClick = [&] {
        log.push_back("first");
        form.yieldInFileChange = true;
        form.flb.SetMask("*.img");  // re-reads; its change handler yields
        form.yieldInFileChange = false;
        log.push_back("first end");
    };
    DuringTheYield([&] {
        Click(form.second);
        PressDown(form.flb);
        Click(form.third);
        EXPECT_EQ(form.flb.ItemIndex(), -1) << "the key reached the list during the yield";
    });

    Click(form.first);
    EXPECT_EQ(log, (Log{"first", "flbChange", "input sent", "flbChange end", "first end"}));

    RunEventLoopOnce();
    EXPECT_EQ(log, (Log{"first", "flbChange", "input sent", "flbChange end", "first end", "second",
                        "flbChange", "third"}));
    EXPECT_EQ(form.flb.ItemIndex(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(HeldInput, ClickThroughTheWindowDuringAYieldRunsAfterTheHandler) {
    HoldForm& form = *form_;
    form.first.OnClick = [&] {
        log.push_back("first");
        Application().ProcessMessages();
        log.push_back("first end");
    };
    DuringTheYield([&] { ClickThroughTheWindow(form, form.third); });
    ClickThroughTheWindow(form, form.first);
    RunEventLoopOnce();
    EXPECT_EQ(log, (Log{"first", "input sent", "first end", "third"}));
}

// Input as the window system brings it, made during a yield: a click on one button, then
// the mouse moved on over another; or clicks on two buttons. Each click must act on the
// button it was made on once it is delivered.
TEST_F(HeldInput, HeldClicksThroughTheWindowActWhereTheyWereMade) {
    HoldForm& form = *form_;
    QWindow& window = *form.Widget()->windowHandle();
    form.first.OnClick = [&] { Application().ProcessMessages(); };
    struct Case {
        const char* name;
        std::function<void()> input;
        Log expected;
    };
    const Case cases[] = {
        {"click, then the mouse moves on",
         [&] {
             ClickThroughTheWindow(form, form.second);
             QTest::mouseMove(&window, form.third.Widget()->mapTo(form.Widget(), QPoint(50, 12)));
         },
         {"input sent", "second"}},
        {"two clicks",
         [&] {
             ClickThroughTheWindow(form, form.second);
             ClickThroughTheWindow(form, form.third);
         },
         {"input sent", "second", "third"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        DuringTheYield(c.input);
        Click(form.first);
        RunEventLoopOnce();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(HeldInput, HandlerErrorDropsTheHeldInputBeforeTheReport) {
    HoldForm& form = *form_;
    // The input comes during the yield of a handler that the failing one fired.
    form.first.OnClick = [&] {
        log.push_back("first");
        form.yieldInFileChange = true;
        form.flb.SetMask("*.img");
        form.yieldInFileChange = false;
        throw Error("data.img", "broken");
    };
    DuringTheYield([&] {
        Click(form.second);
        PressDown(form.flb);
    });
    // The report is where the user answers a message box: nothing held may come through
    // there, and input made there is taken at once.
    onReport = [&] {
        log.push_back("report");
        EXPECT_FALSE(Application().InHandler());
        RunEventLoopOnce();
        Click(form.third);
        log.push_back("report end");
    };

    Click(form.first);
    RunEventLoopOnce();
    EXPECT_EQ(log, (Log{"first", "flbChange", "input sent", "flbChange end", "report", "third",
                        "report end"}));
    EXPECT_EQ(errors, Log{"data.img: broken"});
    EXPECT_EQ(form.flb.ItemIndex(), -1);
}

TEST_F(HeldInput, HandlerAskingForItDropsTheHeldInput) {
    HoldForm& form = *form_;
    form.first.OnClick = [&] {
        log.push_back("first");
        Application().ProcessMessages();
        Application().DropHeldInputAtEnd();
        log.push_back("first end");
    };
    DuringTheYield([&] {
        Click(form.second);
        PressDown(form.flb);
    });

    Click(form.first);
    RunEventLoopOnce();
    EXPECT_EQ(log, (Log{"first", "input sent", "first end"}));

    // Holding has stopped: the next click is taken, and the next handler keeps its input.
    Click(form.second);
    EXPECT_EQ(log.back(), "second");
    form.first.OnClick = [&] { Application().ProcessMessages(); };
    log.clear();
    DuringTheYield([&] { Click(form.third); });
    Click(form.first);
    RunEventLoopOnce();
    EXPECT_EQ(log, (Log{"input sent", "third"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(HeldInput, PaintAndResizeGoThroughDuringTheHold) {
    HoldForm& form = *form_;
    EventSpy windowSpy;
    EventSpy buttonSpy;
    form.Widget()->installEventFilter(&windowSpy);
    form.second.Widget()->installEventFilter(&buttonSpy);
    QWindow* window = form.Widget()->windowHandle();
    ASSERT_NE(window, nullptr);

    form.first.OnClick = [&] {
        form.second.Widget()->update();
        window->resize(320, 310);
        Click(form.second);  // held
        Application().ProcessMessages();
        EXPECT_TRUE(buttonSpy.Saw(QEvent::Paint));
        EXPECT_TRUE(windowSpy.Saw(QEvent::Resize));
        EXPECT_EQ(form.Widget()->size(), QSize(320, 310));
        EXPECT_FALSE(buttonSpy.Saw(QEvent::MouseButtonPress));
        log.push_back("first end");
    };

    Click(form.first);
    RunEventLoopOnce();
    EXPECT_TRUE(buttonSpy.Saw(QEvent::MouseButtonPress));
    EXPECT_EQ(log, (Log{"first end", "second"}));
}

// How the window is asked to close.
enum class CloseBy { FormClose, WindowSystem, SentCloseEvent };

// When the request comes: no handler runs, or during the yield of one that returns or fails.
enum class When { Idle, DuringAHandler, DuringAFailingHandler };

struct CloseCase {
    const char* name;
    CloseBy by;
    When when;
    bool closeFails;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

void RequestClose(TForm& form, CloseBy by) {
    switch (by) {
        case CloseBy::FormClose:
            form.Close();
            break;
        case CloseBy::WindowSystem:  // the title bar's close button
            form.Widget()->windowHandle()->close();
            break;
        case CloseBy::SentCloseEvent: {
            QCloseEvent event;
            QCoreApplication::sendEvent(form.Widget(), &event);
            break;
        }
    }
}

class CloseRequest : public HeldInput, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, ActedOnWhenNoHandlerRuns) {
    const CloseCase& c = GetParam();
    HoldForm& form = *form_;
    form.closeFails = c.closeFails;
    onReport = [&] { log.push_back("report"); };
    ASSERT_TRUE(form.Visible());

    Log expected;
    Log expectedErrors;
    if (c.when == When::Idle) {
        RequestClose(form, c.by);
    } else {
        const bool fails = c.when == When::DuringAFailingHandler;
        form.first.OnClick = [&] {
            log.push_back("first");
            Application().ProcessMessages();
            if (fails) throw Error("data.img", "broken");
            log.push_back("first end");
        };
        DuringTheYield([&] {
            RequestClose(form, c.by);
            EXPECT_TRUE(form.CloseRequested());
            EXPECT_TRUE(form.Visible()) << "closed inside the handler";
        });
        Click(form.first);
        expected = {"first", "input sent", fails ? "report" : "first end"};
        if (fails) expectedErrors.push_back("data.img: broken");
    }
    expected.push_back("OnClose");
    if (c.closeFails) {
        expected.push_back("report");
        expectedErrors.push_back("settings: cannot be written");
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(errors, expectedErrors);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.CloseRequested());
}

// A close event sent straight to a widget only asks; hiding is the sender's part, so that
// one is tried during a handler only, where the layer does the closing afterwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRequest,
    ::testing::Values(
        CloseCase{"FormClose", CloseBy::FormClose, When::Idle, false},
        CloseCase{"WindowSystem", CloseBy::WindowSystem, When::Idle, false},
        CloseCase{"FormCloseDuringAHandler", CloseBy::FormClose, When::DuringAHandler, false},
        CloseCase{"WindowSystemDuringAHandler", CloseBy::WindowSystem, When::DuringAHandler, false},
        CloseCase{"CloseEventDuringAHandler", CloseBy::SentCloseEvent, When::DuringAHandler, false},
        CloseCase{"WindowSystemDuringAFailingHandler", CloseBy::WindowSystem,
                  When::DuringAFailingHandler, false},
        CloseCase{"FailingOnClose", CloseBy::FormClose, When::Idle, true},
        CloseCase{"FailingOnCloseFromTheWindowSystem", CloseBy::WindowSystem, When::Idle, true},
        CloseCase{"FailingOnCloseDuringAHandler", CloseBy::WindowSystem, When::DuringAHandler,
                  true}),
    [](const ::testing::TestParamInfo<CloseCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace nametables::testing
