#include "core/results/page_xml.hpp"

namespace quillmark::results {

LinePlacer engineLinePlacer() { return {}; }

}  // namespace quillmark::results
