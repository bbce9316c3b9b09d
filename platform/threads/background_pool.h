#pragma once

class QThreadPool;

// The threads for heavy background work on the application's data: reading tens of thousands
// of rows into records, reading a menu file, freeing large lists. Not Qt's global pool: the
// raster painter borrows the global pool's threads for large fills and waits for them, so long
// jobs there would hold every repaint of the window up. Half the machine's cores, at least one.
QThreadPool* backgroundPool();
