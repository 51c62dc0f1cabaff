#include "EmbeddedImages.h"

// The images are compiled into the module from the generated gravlen.rc and found with FindResource by id, so
// there is nothing to register. Kept so that callers need no platform test.
void RegisterEmbeddedImages() {}
