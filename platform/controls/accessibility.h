// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes screen readers meet our own controls as Qt's own. The picture and LED
// buttons are push buttons, named by their accessible name, else their
// caption; a toggle is a check box that tells whether it is pressed; pressing
// one clicks it, once the screen reader's call has returned. A named picture
// is a graphic. Safe to call more than once.
void InstallAccessibility();
