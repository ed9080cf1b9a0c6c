// TGA pictures (uncompressed and run-length encoded) are data a player can replace: a load either
// fails or yields as many pixel bytes as the image claims.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "display/image/tga_image.h"
#include "fuzz_image_file.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"

namespace fuzz_tga {

DVX_FUZZ_INITIALIZE(tga) {
  // Refusals are shown as messages: headless, they go to standard error and the log.
  setenv("DVX_HEADLESS", "1", 1);
  fuzz::EnterScratchFolder("tga");
  std::atexit([] { std::remove("input.tga"); });
  return 0;
}

DVX_FUZZ_TARGET(tga, data, size) {
  fuzz::WriteInput("input.tga", data, size);
  TTgaImage image;
  if (image.Load("input.tga")) fuzz::TouchPixels(image);
  return 0;
}

}  // namespace fuzz_tga
