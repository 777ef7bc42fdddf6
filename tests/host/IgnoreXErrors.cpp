// X errors as a JUCE application treats them: ignored. JUCE installs such a
// handler only in its own applications, not in a test program, where Xlib's
// default handler would end the process at the first error (a window asking
// for a property that no window manager has created, under a bare X server).
#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}
