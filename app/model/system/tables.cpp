/*
 * Lists the definitions of access control, settings, dictionaries and departments for the
 * migration, in a fixed order.
 */
#include "app/model/system/tables.h"

#include "app/model/baseset/dictionary.h"
#include "app/model/baseset/sys_department.h"
#include "app/model/system/baseset.h"
#include "app/model/system/fieldshow.h"
#include "app/model/system/sys_log.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"

namespace corvex {

std::vector<const RecordDef*> SystemAndBasesetTableDefs() {
    std::vector<const RecordDef*> defs = {
        &SysUser::Def(),       &SysUserRole::Def(),   &SysRole::Def(),  &SysRoleMenu::Def(), &SysMenu::Def(),
        &SysOperLog::Def(),    &SysLogininfor::Def(), &FieldshowSet::Def(), &BaseSet::Def(),
    };
// The dictionary list calls this macro once for each entry, and only Type is used: an entry of
// type T becomes defs.push_back(&T::Def()). A dictionary added to that list thus joins the
// migration with no change here.
#define CORVEX_DICTIONARY_DEF(Type, Member, Table, Caption, Width) defs.push_back(&Type::Def());
    CORVEX_DICTIONARIES(CORVEX_DICTIONARY_DEF)
#undef CORVEX_DICTIONARY_DEF
    defs.push_back(&SysDepartment::Def());
    return defs;
}

}  // namespace corvex
