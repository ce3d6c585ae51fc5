#pragma once

#include <string>

// An X display name that no server answers to, kept so while this object lives, for a program
// started without a display. The number is below the first that xvfb-run -a takes (99), and the
// name every X server listens on for it (the abstract socket "/tmp/.X11-unix/X<n>") is held
// here without accepting: no server started meanwhile can take the number (a test program's
// own Xvfb takes the lowest free one), and a client asking for it is refused at once.
class MissingDisplay
{
public:
    MissingDisplay();
    ~MissingDisplay();

    bool isHeld() const noexcept { return socket >= 0; }

    // ":<n>", as DISPLAY names it.
    std::string name() const;

private:
    int socket = -1;
    int number = -1;

    MissingDisplay (const MissingDisplay&) = delete;
    MissingDisplay& operator= (const MissingDisplay&) = delete;
};
