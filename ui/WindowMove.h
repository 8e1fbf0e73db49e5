// Moving a frameless window with the pointer, as if its title bar had been
// pressed.
#pragma once

class QWidget;

// Starts an interactive move of `window`: the window system's own move where
// it offers one, otherwise the window follows the pointer until the button
// is released.
void StartWindowMove(QWidget* window);

// Starts noting where each press of a mouse button happens, which a move
// started by it follows from. Called once, when the application starts.
void WatchPressesForMoves();
