#pragma once

// Makes screen readers meet our picture and LED buttons as push buttons:
// named by their accessible name, else their caption; a toggle tells whether
// it is pressed; pressing one runs it as a click would. Qt's own interface
// for buttons would call a toggle a check box. Safe to call more than once.
void InstallButtonAccessibility();
