// The host's automation methods, listed once.
//
// Each entry is X(result, name, (parameters), (arguments)). The list drives the
// typed contract (HostObject), the D-Bus client, the recording decorator and
// the server's dispatcher and introspection data, so a method is added here
// and nowhere else. Types: Long -> int32_t, Integer -> int16_t, byte ->
// uint8_t, Single -> float, Double -> double, String -> QString, Boolean ->
// bool; arrays are Plane and FrameStack; a gradient is a Plane with bounds
// (255, 2): entry x, channel y (0 red, 1 green, 2 blue).
#pragma once

// Each user defines X, expands this list and then undefines X. The client forwards the argument
// list to call, so the names in the fourth part must be the parameters of the third, in the same
// order. A name's spelling is what goes on the bus and what the dispatcher matches in lower case,
// for example Wex_SeAnimtBrush_R as written. The names checked by waitsForUser must stay spelled
// as listed. Parameter and result types must be ones the wire traits can carry.
#define WEX_HOST_METHODS(X)                                                                      \
    /* Picture buffer */                                                                         \
    X(int32_t, Wex_BufferWidth, (), ())                                                          \
    X(int32_t, Wex_BufferHeight, (), ())                                                         \
    X(Plane, Wex_GetRBuffer, (), ())                                                             \
    X(Plane, Wex_GetGBuffer, (), ())                                                             \
    X(Plane, Wex_GetBBuffer, (), ())                                                             \
    X(Plane, Wex_GetABuffer, (), ())                                                             \
    X(uint8_t, Wex_GetAlphabits, (), ())                                                         \
    X(void, Wex_SetRBuffer, (const Plane& plane), (plane))                                       \
    X(void, Wex_SetGBuffer, (const Plane& plane), (plane))                                       \
    X(void, Wex_SetBBuffer, (const Plane& plane), (plane))                                       \
    /* Custom brush */                                                                           \
    X(int32_t, Wex_GetBrushWidth, (), ())                                                        \
    X(int32_t, Wex_GetBrushHeight, (), ())                                                       \
    X(Plane, Wex_GetBrushRBuffer, (), ())                                                        \
    X(Plane, Wex_GetBrushGBuffer, (), ())                                                        \
    X(Plane, Wex_GetBrushBBuffer, (), ())                                                        \
    X(Plane, Wex_GetBrushABuffer, (), ())                                                        \
    X(void, Wex_CreateEmptyBrush, (int32_t width, int32_t height), (width, height))              \
    X(void, Wex_SetBrushRBuffer, (const Plane& plane), (plane))                                  \
    X(void, Wex_SetBrushGBuffer, (const Plane& plane), (plane))                                  \
    X(void, Wex_SetBrushBBuffer, (const Plane& plane), (plane))                                  \
    X(void, Wex_SetBrushABuffer, (const Plane& plane), (plane))                                  \
    X(QString, Wex_GetBrushMode, (), ())                                                         \
    X(void, Wex_SetBrushMode, (const QString& mode), (mode))                                     \
    X(int32_t, Wex_GetBrushSteps, (), ())                                                        \
    X(void, Wex_SetBrushSteps, (int32_t steps), (steps))                                         \
    X(void, Wex_ActivateCustomBrush, (), ())                                                     \
    X(void, Wex_LoadBMPtoBrush, (const QString& path, bool frameLoad), (path, frameLoad))        \
    X(void, Wex_LoadTargatoBrush, (const QString& path, bool frameLoad), (path, frameLoad))      \
    /* Animated brush */                                                                         \
    X(int32_t, Wex_GetAnimbrush_Totalframes, (), ())                                             \
    X(FrameStack, Wex_GetAnimbrush_R, (), ())                                                    \
    X(FrameStack, Wex_GetAnimbrush_G, (), ())                                                    \
    X(FrameStack, Wex_GetAnimbrush_B, (), ())                                                    \
    X(FrameStack, Wex_GetAnimbrush_A, (), ())                                                    \
    X(void, Wex_CreateNewAnBr, (int32_t lastFrame), (lastFrame))                                 \
    X(void, Wex_SeAnimtBrush_R, (const FrameStack& frames), (frames))                            \
    X(void, Wex_SeAnimtBrush_G, (const FrameStack& frames), (frames))                            \
    X(void, Wex_SeAnimtBrush_B, (const FrameStack& frames), (frames))                            \
    X(void, Wex_SeAnimtBrush_A, (const FrameStack& frames), (frames))                            \
    X(void, Wex_SetAnimBrushRFrame, (const Plane& plane, int32_t frame), (plane, frame))         \
    X(void, Wex_SetAnimBrushGFrame, (const Plane& plane, int32_t frame), (plane, frame))         \
    X(void, Wex_SetAnimBrushBFrame, (const Plane& plane, int32_t frame), (plane, frame))         \
    X(void, Wex_SetAnimBrushAFrame, (const Plane& plane, int32_t frame), (plane, frame))         \
    X(void, Wex_Animbrush_Next, (), ())                                                          \
    /* Force field */                                                                            \
    X(void, Wex_CreateFF, (), ())                                                                \
    X(void, Wex_SetFF, (const Plane& fieldX, const Plane& fieldY), (fieldX, fieldY))             \
    X(void, Wex_SetFFSettings, (float power, float drag, int16_t a, int16_t b, int16_t c),       \
      (power, drag, a, b, c))                                                                    \
    X(void, Wex_FreeFF, (), ())                                                                  \
    /* Status window */                                                                          \
    X(void, Wex_StatusOpen, (const QString& caption), (caption))                                 \
    X(void, Wex_Status, (double percent), (percent))                                             \
    X(void, Wex_StatusClose, (), ())                                                             \
    /* Dialogs */                                                                                \
    X(void, Wex_MessageBox, (const QString& text), (text))                                       \
    X(QString, Wex_RequestFile_save,                                                             \
      (const QString& title, const QString& name, const QString& filter), (title, name, filter)) \
    X(QString, Wex_DirectoryBrowse, (const QString& folder), (folder))                           \
    /* Resources */                                                                              \
    X(int32_t, Wex_GetInterfacePen, (const QString& role), (role))                               \
    X(QString, Wex_GetTempDir, (), ())                                                           \
    X(QString, Wex_WallpaperFilename, (), ())                                                    \
    X(int32_t, Wex_GetPaperWidth, (), ())                                                        \
    X(int32_t, Wex_GetPaperHeight, (), ())                                                       \
    X(Plane, Wex_GetBump, (), ())                                                                \
    X(Plane, Wex_GetGradient, (int16_t index), (index))                                          \
    /* Display */                                                                                \
    X(void, Wex_Refresh_BrushDisplays, (), ())                                                   \
    X(void, Wex_SendFormObject, (const FormRef& form, int16_t flags), (form, flags))
