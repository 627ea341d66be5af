// A system without extended attributes: no file carries one, and none can
// be set.
#include "files/attribute.hpp"

namespace tess {

Attribute getattribute(int, const char*, std::string&, std::size_t) { return Attribute::unsupported; }
Attribute setattribute(int, const char*, const std::string&) { return Attribute::unsupported; }
Attribute removeattribute(int, const char*) { return Attribute::unsupported; }

}  // namespace tess
