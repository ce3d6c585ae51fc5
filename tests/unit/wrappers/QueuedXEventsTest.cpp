// A click that an X call of the message thread read into Xlib's queue, with nothing left on the
// connection's socket: the framework's handler does not run for it by itself.
// GoogleTest first: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "wrappers/QueuedXEvents.h"

#include <functional>
#include <optional>

namespace
{
struct ClickTarget : juce::Component
{
    // On the screen as a window of its own, or as a child of another window.
    explicit ClickTarget (juce::Component* parent = nullptr)
    {
        setOpaque (true);
        setBounds (100, 100, 300, 200);
        if (parent != nullptr)
        {
            parent->addAndMakeVisible (this);
        }
        else
        {
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
        }
    }

    ~ClickTarget() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void mouseDown (const juce::MouseEvent&) override
    {
        ++presses;
        if (onPress)
            onPress();
    }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }

    int presses = 0, releases = 0;
    std::function<void()> onPress;
};

// Two listeners of a window's vertical blank, added before and after others: the peer calls each
// listener in turn on every blank, so while it is inside the callbacks of the listeners between
// the two, one of the pair has been called and the other not yet.
class BlankBracket
{
public:
    explicit BlankBracket (juce::ComponentPeer& windowPeer) : peer (windowPeer) { peer.addVBlankListener (&first); }

    ~BlankBracket()
    {
        peer.removeVBlankListener (&first);
        peer.removeVBlankListener (&last);
    }

    // After the listeners that the pair is to enclose have been added.
    void close() { peer.addVBlankListener (&last); }

    bool isInsideABlank() const { return calls % 2 != 0; }
    int blanksSeen() const { return calls / 2; }

private:
    struct Edge : juce::ComponentPeer::VBlankListener
    {
        explicit Edge (int& count) : calls (count) {}
        void onVBlank() override { ++calls; }
        int& calls;
    };

    juce::ComponentPeer& peer;
    int calls = 0;
    Edge first { calls }, last { calls };
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool waitUntil (const std::function<bool()>& condition, int milliseconds)
{
    for (int waited = 0; waited < milliseconds && ! condition(); waited += 10)
        pump (10);
    return condition();
}

// A left click at a point of the window, sent to it through the program's own connection and
// read back into Xlib's queue by a round trip, as a repaint's wait for the server does.
void clickIntoXlibQueue (::Window window, int x, int y)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    for (const bool press : { true, false })
    {
        XEvent event {};
        auto& b = event.xbutton;
        b.type = press ? ButtonPress : ButtonRelease;
        b.display = display;
        b.window = window;
        b.root = x11->xRootWindow (display, x11->xDefaultScreen (display));
        b.x = x;
        b.y = y;
        b.same_screen = True;
        b.button = Button1;
        b.state = press ? 0 : Button1Mask;
        x11->xSendEvent (display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    x11->xSync (display, False);
}

int eventsInXlibQueue()
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (juce::XWindowSystem::getInstance()->getDisplay(), QueuedAlready);
}

// Puts a click at a point of the window into Xlib's queue, where nothing hands it on by itself,
// and waits for it to reach the target all the same.
void expectAQueuedClickReaches (ClickTarget& target, ::Window window, int x, int y)
{
    clickIntoXlibQueue (window, x, y);
    ASSERT_GE (eventsInXlibQueue(), 2);
    ASSERT_EQ (target.presses, 0);

    EXPECT_TRUE (waitUntil ([&]
                            { return target.releases == 1; },
                            5000));
    EXPECT_EQ (target.presses, 1);
    EXPECT_EQ (eventsInXlibQueue(), 0);
}
} // namespace

TEST (QueuedXEvents, aClickAlreadyReadIntoXlibsQueueReachesItsComponent)
{
    ClickTarget target;
    ASSERT_TRUE (waitUntil ([&]
                            { return target.isShowing() && target.getPeer() != nullptr; },
                            5000));
    pump (300); // the first picture shown, nothing left to come from the server

    QueuedXEvents queuedEvents { target };
    expectAQueuedClickReaches (target, (::Window) target.getPeer()->getNativeHandle(), 150, 100);
}

// The framework's handler runs in a message of its own, from the message loop: an event may
// replace or delete the peer whose blank found it, which must not happen inside that peer's call.
TEST (QueuedXEvents, theQueuedClickIsHandledOutsideTheBlanksCallback)
{
    ClickTarget target;
    ASSERT_TRUE (waitUntil ([&]
                            { return target.isShowing() && target.getPeer() != nullptr; },
                            5000));
    pump (300);

    BlankBracket blank (*target.getPeer());
    QueuedXEvents queuedEvents { target };
    blank.close();

    std::optional<bool> pressedInsideABlank;
    target.onPress = [&]
    { pressedInsideABlank = blank.isInsideABlank(); };

    expectAQueuedClickReaches (target, (::Window) target.getPeer()->getNativeHandle(), 150, 100);
    ASSERT_GT (blank.blanksSeen(), 0);
    ASSERT_TRUE (pressedInsideABlank.has_value());
    EXPECT_FALSE (*pressedInsideABlank);
}

// The editor sits inside the program's window, whose peer the framework replaces when the
// window's style changes (a native title bar switched on): the look follows the new peer, and
// keeps going while the window has long been idle.
TEST (QueuedXEvents, aClickReachesAControlInsideAWindowWhosePeerWasReplaced)
{
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (50, 50, 500, 400);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ClickTarget control (&window);
    QueuedXEvents queuedEvents { control };
    ASSERT_TRUE (waitUntil ([&]
                            { return control.isShowing() && window.getPeer() != nullptr; },
                            5000));
    pump (300);

    const auto firstWindow = window.getPeer()->getNativeHandle();
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    ASSERT_NE (window.getPeer()->getNativeHandle(), firstWindow);
    ASSERT_TRUE (waitUntil ([&]
                            { return control.isShowing(); },
                            5000));
    pump (1000);

    expectAQueuedClickReaches (control, (::Window) window.getPeer()->getNativeHandle(), 150, 150);
}
