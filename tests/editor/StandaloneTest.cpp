// The Standalone application on the virtual display: it opens its window with the plug-in's
// window inside, that window can be pictured, and it quits cleanly when the window is closed.
#include "support/BuiltPaths.h"
#include "support/ThrowAwayAppData.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <set>

#if defined(__linux__)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// The application makes and destroys windows while the test walks the window tree, so a window can
// vanish between two requests. That is no error here, and Xlib's default handler would end the
// test process: errors are counted instead, and a search that met one starts again.
int xErrors = 0;
int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

struct CountedXErrors
{
    XErrorHandler previous = XSetErrorHandler (countXError);
    ~CountedXErrors() { XSetErrorHandler (previous); }
};

// The application ends with the test, whichever way the test ends.
struct StopsWhenDone
{
    juce::ChildProcess& app;
    ~StopsWhenDone()
    {
        if (app.isRunning())
            app.kill();
        app.waitForProcessToFinish (5000);
    }
};

// The top-level window whose name is `name`, or 0.
Window findWindow (Display* display, Window parent, const char* name)
{
    // The name's raw bytes: JUCE writes it as UTF-8, which XFetchName does not hand back.
    XTextProperty property {};
    if (XGetWMName (display, parent, &property) != 0 && property.value != nullptr)
    {
        const bool match = juce::String::fromUTF8 ((const char*) property.value, (int) property.nitems) == name;
        XFree (property.value);
        if (match)
            return parent;
    }
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindow (display, children[i], name);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

juce::Image grab (Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    auto* x = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int py = 0; py < attributes.height; ++py)
        for (int px = 0; px < attributes.width; ++px)
        {
            const auto pixel = XGetPixel (x, px, py);
            image.setPixelAt (
                px, py,
                juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (x);
    return image;
}

int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

void closeWindow (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}
} // namespace

TEST (Standalone, OpensItsWindowCanBePicturedAndQuitsWhenClosed)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    // Its own home, so the application's settings file never lands in the user's; removed after
    // the application has gone, also when the test stops half-way.
    const Thudlantern::Testing::ThrowAwayAppData home { ".config" };
    juce::ChildProcess app;
    const StopsWhenDone stop { app };
    ASSERT_TRUE (app.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.top().getFullPathName(), Thudlantern::Testing::Built::standalone }));

    const CountedXErrors tolerated;
    Window window = 0;
    juce::Image picture;
    for (int attempt = 0; attempt < 300 && picture.isNull(); ++attempt)
    {
        juce::Thread::sleep (50);
        const auto errorsBefore = xErrors;
        if (window == 0)
            window = findWindow (display, DefaultRootWindow (display), "Thudlantern");
        // The window paints a moment after it maps; a picture with the panel in it has many colours.
        if (window != 0)
            if (auto image = grab (display, window); image.isValid() && distinctColours (image) > 200)
                picture = image;
        XSync (display, False);
        if (xErrors != errorsBefore)
        {
            window = 0;
            picture = {};
        }
    }
    ASSERT_NE (window, 0u) << "no window named Thudlantern appeared; the application said: " << (app.isRunning() ? juce::String ("(still running)") : app.readAllProcessOutput());
    ASSERT_TRUE (picture.isValid()) << "the window never showed the plug-in";
    EXPECT_GE (picture.getWidth(), 697);
    EXPECT_GE (picture.getHeight(), 935);
    juce::PNGImageFormat png;
    auto out = juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-window.png");
    out.deleteFile();
    if (auto stream = out.createOutputStream())
        png.writeImageToStream (picture, *stream);

    closeWindow (display, window);
    EXPECT_TRUE (app.waitForProcessToFinish (15000)) << "still running after its window was closed";
    EXPECT_EQ (app.getExitCode(), 0u);
    XCloseDisplay (display);
}
#endif
