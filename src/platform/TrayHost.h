#pragma once

// Whether the desktop's notification area speaks the StatusNotifierItem protocol (KDE Plasma, GNOME with the
// AppIndicator extension, ...). Qt then shows the tray icon over D-Bus, and such hosts report single activations
// only: a double click never arrives.
bool trayHostIsStatusNotifier();
