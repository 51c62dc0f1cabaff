#pragma once

// Makes the editor's PNG images (every file of the image manifest under its resource id)
// available to the drawing kit's PNG loader. On Linux the images are byte arrays compiled into
// the library and this registers each under its resource id; on Windows they are module
// resources and this does nothing. Safe to call more than once and from any thread; the editor
// layout calls it before it loads its images (which is also what brings the images into a binary:
// one that never builds the layout holds none). Nothing registers them while the library loads.
void RegisterEmbeddedImages();
