// The braille layer: registers its outputs (the relay client and BRLTTY) with
// the console, which connects them when its window opens. A program calls
// install() once at start, before anything is written.
#pragma once

namespace braille {

void install();

}  // namespace braille
