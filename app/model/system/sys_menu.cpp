/*
 * Maps the menu tree to a single table in which a row names the row above it through ParentId.
 * Directories, screens and buttons share the columns and are told apart by MenuType.
 */
#include "app/model/system/sys_menu.h"

namespace corvex {

const RecordDef& SysMenu::Def() {
    using S = SysMenu;
    // Defaults are written as SQL: IsFrame is a number and takes a bare 1, while Visible, Icon and
    // Status are text and carry their own quotes. IsFrame depends on being optional in the struct,
    // since a plain integer could not tell an unset value from a 0. IsCache has no default
    // declared.
    static const RecordDef def = RecordBuilder<S>(TableName(), "SysMenu")
                                     .REC_KEY(S, MenuId)
                                     .REC_FIELD(S, MenuName)
                                     .REC_FIELD(S, ParentId)
                                     .REC_FIELD(S, OrderNum)
                                     .REC_FIELD(S, Path)
                                     .REC_FIELD(S, Component)
                                     .REC_FIELD(S, Query)
                                     .REC_FIELD(S, RouteName)
                                     .REC_FIELD(S, IsFrame).defaultValue("1")
                                     .REC_FIELD(S, IsCache)
                                     .REC_FIELD(S, MenuType)
                                     .REC_FIELD(S, Visible).defaultValue("'0'")
                                     .REC_FIELD(S, Perms)
                                     .REC_FIELD(S, Icon).defaultValue("'#'")
                                     .REC_FIELD(S, Status).defaultValue("'0'")
                                     .REC_FIELD(S, CreateBy)
                                     .REC_FIELD(S, UpdateBy)
                                     .REC_FIELD(S, CreateTime)
                                     .REC_FIELD(S, UpdateTime)
                                     .REC_FIELD(S, Remark)
                                     .autoTimes()
                                     .build();
    return def;
}

}  // namespace corvex
