// BMP pictures read by the art commands are data a player can replace: a load either
// fails or yields as many pixel bytes as the image claims.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "display/image/bmp_image.h"
#include "fuzz_image_file.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"

namespace fuzz_bmp {

DVX_FUZZ_INITIALIZE(bmp) {
  // Refusals are shown as messages: headless, they go to standard error and the log.
  setenv("DVX_HEADLESS", "1", 1);
  fuzz::EnterScratchFolder("bmp");
  std::atexit([] { std::remove("input.bmp"); });
  return 0;
}

DVX_FUZZ_TARGET(bmp, data, size) {
  fuzz::WriteInput("input.bmp", data, size);
  TBmpImage image;
  if (image.Load("input.bmp")) fuzz::TouchPixels(image);
  return 0;
}

}  // namespace fuzz_bmp
