#pragma once

// Makes the editor's PNG images (resource ids 101 to 107, and 201 to 207 at twice the size) available to the drawing kit's
// PNG loader. On Linux the images are byte arrays compiled into the library and this registers
// each under its resource id; on Windows they are module resources and this does nothing.
// Safe to call more than once and from any thread; call it before the editor loads its images
// (nothing registers them while the library loads).
void RegisterEmbeddedImages();
