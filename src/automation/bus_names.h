// Where the host and the program windows are found on the session bus.
#pragma once

namespace wex::bus {

inline constexpr const char* kHostService = "Wexfield.Wexfield_Class";
inline constexpr const char* kHostPath = "/Wexfield";
inline constexpr const char* kHostInterface = "Wexfield.Wexfield_Class";
inline constexpr const char* kControlPath = "/Control";
inline constexpr const char* kControlInterface = "Wexfield.Control";
inline constexpr const char* kFormInterface = "Wexfield.Form";
inline constexpr const char* kErrorFailed = "Wexfield.Error.Failed";

}  // namespace wex::bus
