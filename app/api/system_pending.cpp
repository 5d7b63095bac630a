// Families of /system whose routes are not built yet answer the switch's fallback.
#include "app/api/system.h"

namespace corvex {

// The handlers here ignore their arguments and touch no service, so they answer even while the
// service pointers are unset. They are complete definitions, and a program may hold only one
// definition of each member: a family linked from its own source cannot also be linked from here.
Answer SystemAPI::handleUser(const std::string&, const Segments&, const std::string&) { return errorMsg(": user"); }
Answer SystemAPI::handleRole(const std::string&, const Segments&, const std::string&) { return errorMsg(": role"); }
Answer SystemAPI::handleMenu(const std::string&, const Segments&, const std::string&) { return errorMsg(": menu"); }
Answer SystemAPI::handleFieldShow(const std::string&, const Segments&, const std::string&) { return errorMsg(": custom"); }
Answer SystemAPI::handleOperlog(const std::string&, const Segments&, const std::string&) { return errorMsg(": operlog"); }
Answer SystemAPI::handleSetting(const std::string&, const Segments&, const std::string&) { return errorMsg(": setting"); }
Answer SystemAPI::handleLogininfor(const std::string&, const Segments&, const std::string&) { return errorMsg(": logininfor"); }

}  // namespace corvex
