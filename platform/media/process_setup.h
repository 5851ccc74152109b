#pragma once

// Settings the media libraries read from the process as they load. Called
// first in main, while the program has a single thread.
void SetUpMediaProcess();
