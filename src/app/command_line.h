#pragma once

// The window program's command line, read without Qt and before anything needs a
// display, with kallistor-calc's conventions: help and version on standard output
// (exit 1 when it cannot take them), a refused argument as one line on standard
// error (exit 2), a missing display as one line as well (exit 1).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

inline constexpr int window_exit_ok = 0;
inline constexpr int window_exit_failure = 1; // standard output failed, or no display
inline constexpr int window_exit_bad_arguments = 2;

struct WindowCommandLine {
    enum class Action { open_window, help, help_all, version, refuse };
    Action action = Action::open_window;
    std::optional<std::string> file; // the circuit to open instead of the start-up one
    // Qt's own options as given (-platform offscreen, -style=Fusion ...), each with its
    // value: the arguments the application is made with.
    std::vector<std::string> toolkit_arguments;
    std::optional<std::string> platform; // -platform's value
    bool display_given = false;          // -display (X11's server) was given
    std::string refusal;                 // with Action::refuse: why, one sentence
};

// Reads the arguments (`given`, without the program's name): -h/--help/-?, --help-all,
// -v/--version, Qt's options (one or two dashes, as Qt reads them), "--" (the next
// argument is the file, whatever it reads like) and at most one file. Anything else
// is refused.
WindowCommandLine read_window_command_line(std::span<const std::string_view> given);

// The help in the language in use; with `toolkit_options` Qt's options as well.
std::string window_help(bool toolkit_options);

// Answers what needs no window: the help or the version on `out_fd`, a refusal as one
// line on `err_fd`. The exit status, or nullopt when the window is to open.
std::optional<int> answer_without_window(const WindowCommandLine &command_line, int out_fd,
                                         int err_fd);

// Why the platform the window would use has no display, as one sentence, or empty.
// `environment` answers a variable's value (nullopt when unset). The platform is
// -platform's, else QT_QPA_PLATFORM's (a list separated by ';', options after ':'),
// else X11 or Wayland, as Qt chooses. X11 needs DISPLAY (or -display), Wayland
// WAYLAND_DISPLAY; other platforms (offscreen, eglfs, vnc ...) are taken as able.
std::string
missing_display(const WindowCommandLine &command_line,
                const std::function<std::optional<std::string>(const char *name)> &environment);

// Writes `text` whole to `fd` (short writes and EINTR continued); false with errno set.
bool write_whole(int fd, std::string_view text);

} // namespace kallistor
