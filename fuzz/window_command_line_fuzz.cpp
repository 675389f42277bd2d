// The window program's command line (read_window_command_line) on any arguments, and
// missing_display on what it read with any platform list: a refusal has its reason and
// nothing else has one; the file and Qt's options are taken from the arguments in their
// order, and -platform's value is the one the application is given. missing_display
// names the variables it misses, or nothing when the platform tried first needs no
// display (such as offscreen), or is X11 with -display given.

#include "fuzz_arguments.h"
#include "fuzz_check.h"

#include "app/command_line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using kallistor::WindowCommandLine;
    const std::vector<std::string_view> arguments = arguments_of(data, size);
    const WindowCommandLine line = kallistor::read_window_command_line(arguments);
    FUZZ_CHECK((line.action == WindowCommandLine::Action::refuse) == !line.refusal.empty());
    if (line.action == WindowCommandLine::Action::refuse)
        return 0;
    // Qt's options, then the file, appear among the arguments in this order.
    auto next = arguments.begin();
    for (const std::string &argument : line.toolkit_arguments) {
        next = std::find(next, arguments.end(), argument);
        FUZZ_CHECK(next != arguments.end());
        ++next;
    }
    if (line.file)
        FUZZ_CHECK(std::ranges::find(arguments, *line.file) != arguments.end());
    if (line.platform) {
        // Some "-platform VALUE" pair among Qt's options (a value may read like an option).
        bool named = false;
        for (std::size_t i = 0; i + 1 < line.toolkit_arguments.size(); ++i)
            named = named || ((line.toolkit_arguments[i] == "-platform" ||
                               line.toolkit_arguments[i] == "--platform") &&
                              line.toolkit_arguments[i + 1] == *line.platform);
        FUZZ_CHECK(named);
    }

    // The last argument stands for QT_QPA_PLATFORM, with no display set.
    const std::string platforms = arguments.empty() ? "" : std::string(arguments.back());
    const auto environment = [&](const char *name) -> std::optional<std::string> {
        if (std::string_view(name) == "QT_QPA_PLATFORM")
            return platforms;
        return std::nullopt;
    };
    const std::string missing = kallistor::missing_display(line, environment);
    const std::string tried = line.platform.value_or(platforms);
    const bool able =
        !tried.empty() &&
        std::ranges::any_of(std::vector<std::string>{"offscreen", "minimal", "vnc"},
                            [&](const std::string &name) { return tried.starts_with(name); });
    // -display names an X11 server, which Qt's own choice and xcb use.
    if (able || (line.display_given && (tried.empty() || tried.starts_with("xcb"))))
        FUZZ_CHECK(missing.empty());
    if (tried.empty() && !line.display_given)
        FUZZ_CHECK(missing.find("DISPLAY/WAYLAND_DISPLAY") != std::string::npos);
    return 0;
}
