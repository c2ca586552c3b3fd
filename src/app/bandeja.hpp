#pragma once
// The window and the notification area (tray).

namespace app {

// The main window's unmap: a window minimised while a tray icon shows leaves the taskbar too,
// once the GUI thread is idle. Without a visible icon it stays minimised in the taskbar.
void manejar_minimizado();

}  // namespace app
