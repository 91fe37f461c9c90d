#pragma once
// Start-up of the shared interface kit; the app shell calls it once before the first screen.

// Gives the platform navigation bars the app's look and makes the progress overlay the
// background-task helper's loading overlay.
void installInterfaceKit();
