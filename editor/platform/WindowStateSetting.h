// A window's state as the settings file keeps it: 0 normal, 1 minimised,
// 2 maximised.
#pragma once

#include <Qt>

#include <optional>

namespace windowstate {

// The state a saved value asks for; any other value leaves the state alone.
inline std::optional<Qt::WindowStates> StateFromSetting(int value) {
    switch (value) {
        case 0:
            return Qt::WindowStates(Qt::WindowNoState);
        case 1:
            return Qt::WindowStates(Qt::WindowMinimized);
        case 2:
            return Qt::WindowStates(Qt::WindowMaximized);
        default:
            return std::nullopt;
    }
}

// A maximised window minimised to the task bar counts as minimised.
inline int SettingFromState(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

// The window's state with the saved one applied; a value that names no state
// leaves it as it is.
inline Qt::WindowStates ApplySetting(Qt::WindowStates current, int value) {
    const auto state = StateFromSetting(value);
    if (!state)
        return current;
    return (current & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) | *state;
}

}  // namespace windowstate
