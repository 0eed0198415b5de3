#include "engine/audio/engine.h"

namespace nubo {

int64_t Engine::AWaveDauer(const std::string&) { return 0; }
int64_t Engine::BWaveDauer(const MappedFile*, int64_t) { return 0; }

}  // namespace nubo
