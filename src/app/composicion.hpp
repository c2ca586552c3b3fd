#pragma once
// The compose table of the X input method (what turns a dead key and a letter into an accented
// letter), read from a compiled copy kept in the user's cache rather than parsed at every start.

namespace app {

// Gives Xlib a cache folder of the program's own for that copy, unless the user named one. Call
// once, before the display is opened. Nothing to do where there is no X.
void preparar_cache_composicion();

}  // namespace app
