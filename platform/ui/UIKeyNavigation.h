#pragma once
// The window's keyboard beyond the focused widget: Escape and Alt+Left go
// back where a Back button is shown, Escape closes a modal screen through its
// Cancel, close or Done button (as a click would), Tab goes round the
// controls of the screen on top in reading order, and the keyboard moves to
// the screen that comes on top.
#include <QKeyEvent>

namespace quovan {

class UIView;
class UIViewController;
class UIWindow;

// The controller on top of the window's presentations (the root when nothing is presented).
UIViewController* topPresentedController(const UIWindow* window);

// Escape and Alt+Left that no widget took; true when the key was used (or
// dropped: a held key, or one on a screen on its way out).
bool handleNavigationKey(UIWindow* window, QKeyEvent* event);

// Tab or Backtab among the controls of the screen on top; false without one.
bool moveFocusInTopScreen(UIWindow* window, bool next);

// A view about to leave the window lets the keyboard go (Qt would hand it to
// the next control in the window, which may be a field of another screen).
void releaseKeyboardFrom(UIView* leaving);

// The screen on top takes the keyboard unless a control of its own has it:
// its list, else its pager, else the window itself (no control).
void giveKeyboardToTopScreen(UIWindow* window);

} // namespace quovan
