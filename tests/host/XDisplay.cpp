// Xlib first: the framework's header brings its names into the global namespace, and Xlib's
// macros that clash with the framework's names are dropped before it comes in.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#undef Always
#undef True
#undef False

#include "XDisplay.h"

#include <map>

// The header keeps the connection as a void pointer; DPY turns it back into Xlib's Display for
// each call.
#define DPY static_cast<::Display*> (display)

namespace
{
// Returning 0 lets Xlib carry on after a protocol error, where the default handler would print it
// and exit the process.
int ignoreError (::Display*, XErrorEvent*) { return 0; }
} // namespace

void XDisplay::ignoreErrors() { XSetErrorHandler (&ignoreError); }

XDisplay::XDisplay()
    : display (XOpenDisplay (nullptr))
{
    // With no X server to reach, the object stays closed: isOpen reports false and the destructor
    // does nothing.
    if (display == nullptr)
        return;

    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;

    // The start position is kept only when XQueryPointer succeeds; otherwise pointerAtStart stays
    // at (-1, -1) and the destructor leaves the pointer where it is.
    if (XQueryPointer (DPY, DefaultRootWindow (DPY), &root, &child, &x, &y, &windowX, &windowY, &buttons))
        pointerAtStart = { x, y };
}

XDisplay::~XDisplay()
{
    if (display == nullptr)
        return;

    // The tests share one display that is never reset: the pointer goes back to where it was,
    // so that no later test finds it over its window.
    if (pointerAtStart.x >= 0)
    {
        // Screen -1 tells XTest to use the current screen.
        XTestFakeMotionEvent (DPY, -1, pointerAtStart.x, pointerAtStart.y, CurrentTime);
        flush();
    }

    XCloseDisplay (DPY);
}

// XSync with discard off waits until the server has handled every request, so injected events have
// taken effect before the caller goes on.
void XDisplay::flush() const { XSync (DPY, 0); }

unsigned long XDisplay::findWindow (const juce::String& title) const
{
    // A depth-first search from the root through every descendant; the first viewable window whose
    // name matches wins, and the loop below stops as soon as a child's subtree yields one.
    std::function<Window (Window)> search = [&] (Window w) -> Window
    {
        // The framework writes titles as UTF8_STRING, which XFetchName does not read.
        XTextProperty text {};
        if (XGetWMName (DPY, w, &text) && text.value != nullptr)
        {
            // For 8-bit text nitems is the byte count, so the name is read as exactly that many
            // UTF-8 bytes.
            const bool match = title == juce::String::fromUTF8 (reinterpret_cast<const char*> (text.value), (int) text.nitems);
            XFree (text.value);
            if (match)
            {
                XWindowAttributes a {};
                // A matching window that is unmapped or hidden is passed over, and the search goes
                // on into its children.
                if (XGetWindowAttributes (DPY, w, &a) && a.map_state == IsViewable)
                    return w;
            }
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree (DPY, w, &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
                found = search (children[i]);
            if (children != nullptr)
                XFree (children);
        }
        return found;
    };
    return search (DefaultRootWindow (DPY));
}

juce::Rectangle<int> XDisplay::screenBounds (unsigned long window) const
{
    XWindowAttributes a {};
    // Window 0, or one whose attributes cannot be read, gives an empty rectangle.
    if (window == 0 || ! XGetWindowAttributes (DPY, (Window) window, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, which for a reparented window is its
    // frame; translating the window's own origin to the root gives true screen coordinates.
    XTranslateCoordinates (DPY, (Window) window, DefaultRootWindow (DPY), 0, 0, &x, &y, &child);
    return { x, y, a.width, a.height };
}

juce::Image XDisplay::grab (juce::Rectangle<int> wanted) const
{
    // Only what lies on the screen can be read.
    const auto* screen = ScreenOfDisplay (DPY, DefaultScreen (DPY));
    // For example, wanting (-10, 0, 100, 50) on a 1024×768 screen reads (0, 0, 90, 50).
    const auto area = wanted.getIntersection ({ 0, 0, WidthOfScreen (screen), HeightOfScreen (screen) });
    // Width and height are kept at least 1, and the image starts cleared, so a failed capture
    // still returns a black image.
    juce::Image result (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    auto* shot = XGetImage (DPY, DefaultRootWindow (DPY), area.getX(), area.getY(), (unsigned) result.getWidth(), (unsigned) result.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return result;

    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
        {
            const auto p = XGetPixel (shot, x, y);
            // Each pixel value is split as 0xRRGGBB, so 0x336699 becomes red 0x33, green 0x66,
            // blue 0x99.
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
        }
    XDestroyImage (shot);
    return result;
}

void XDisplay::moveTo (juce::Point<int> screen) const
{
    XTestFakeMotionEvent (DPY, -1, screen.x, screen.y, CurrentTime);
    flush();
}

void XDisplay::click (juce::Point<int> screen, int button) const
{
    moveTo (screen);
    // The pauses let the program's event loop see the move, the press and the release as separate
    // events.
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (DPY, (unsigned) button, 1, CurrentTime);
    flush();
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (DPY, (unsigned) button, 0, CurrentTime);
    flush();
}

void XDisplay::doubleClick (juce::Point<int> screen) const
{
    moveTo (screen);
    // Two press-and-release pairs 40 ms apart; there is no pause between press and release.
    for (int i = 0; i < 2; ++i)
    {
        XTestFakeButtonEvent (DPY, 1, 1, CurrentTime);
        flush();
        XTestFakeButtonEvent (DPY, 1, 0, CurrentTime);
        flush();
        juce::Thread::sleep (40);
    }
}

void XDisplay::drag (juce::Point<int> from, juce::Point<int> to, int steps) const
{
    moveTo (from);
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (DPY, 1, 1, CurrentTime);
    flush();
    // With from (0, 0), to (120, 60) and 12 steps, the pointer goes through (10, 5), (20, 10) and
    // so on, and the last step lands exactly on `to`.
    for (int i = 1; i <= steps; ++i)
    {
        juce::Thread::sleep (20);
        moveTo (from + (to - from) * i / steps);
    }
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (DPY, 1, 0, CurrentTime);
    flush();
}

juce::Rectangle<int> XDisplay::topWindowAt (juce::Point<int> screen) const
{
    Window child = 0;
    int x = 0, y = 0;
    // Translating from the root to itself leaves in `child` the root's child that contains the
    // point, or 0 when there is none, in which case screenBounds gives an empty rectangle.
    XTranslateCoordinates (DPY, DefaultRootWindow (DPY), DefaultRootWindow (DPY), screen.x, screen.y, &x, &y, &child);
    return screenBounds (child);
}

void XDisplay::pressKey (const char* keySymbolName) const
{
    // The name is a keysym name such as "Return" or "Escape"; an unknown name yields NoSymbol.
    const auto code = XKeysymToKeycode (DPY, XStringToKeysym (keySymbolName));
    XTestFakeKeyEvent (DPY, code, 1, CurrentTime);
    flush();
    XTestFakeKeyEvent (DPY, code, 0, CurrentTime);
    flush();
}

bool XDisplay::waitFor (const std::function<bool()>& done, int milliseconds, const std::function<void()>& pump)
{
    // The deadline is set once. `done` is checked before the clock, so a condition that already
    // holds returns true even with a timeout of 0, and `pump` runs only between failed checks.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump();
    }
    return true;
}

double shareOfDetail (const juce::Image& image)
{
    // Counts every ARGB value. With 100 pixels of which 70 share the background colour, the result
    // is 1 - 70/100 = 0.3.
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    int most = 0;
    for (const auto& [colour, n] : counts)
        most = juce::jmax (most, n);
    const double total = (double) image.getWidth() * image.getHeight();
    return total > 0 ? 1.0 - most / total : 0.0;
}

double shareChanged (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes count as wholly changed.
    if (a.getBounds() != b.getBounds())
        return 1.0;
    int changed = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return (double) changed / ((double) a.getWidth() * a.getHeight());
}
