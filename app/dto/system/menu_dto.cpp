/*
 * Registers the fields of the menu rows, filters, picker nodes and sidebar routes, and defines the
 * destructors of the three menu tree types. Each Def() builds its table once, in a function-local
 * static. The trees own their children by value in nested vectors, so each destructor hands its
 * children to DismantleTree together with the type's own ChildrenOf, which tells the walk where
 * the next level hangs. Defining the destructors here keeps tree.h out of the header.
 */
#include "app/dto/system/menu_dto.h"

#include "common/utils/tree.h"

namespace corvex {

const RecordDef& MenuListResponse::Def() {
    using S = MenuListResponse;
    // IsFrame and IsCache are plain int64_t in this answer, so it cannot tell a missing value from
    // 0; SaveMenu can.
    static const RecordDef def = RecordBuilder<S>("", "MenuListResponse")
                                     .REC_FIELD(S, MenuId)
                                     .REC_FIELD(S, MenuName)
                                     .REC_FIELD(S, ParentId)
                                     .REC_FIELD(S, OrderNum)
                                     .REC_FIELD(S, Path)
                                     .REC_FIELD(S, Component)
                                     .REC_FIELD(S, Query)
                                     .REC_FIELD(S, RouteName)
                                     .REC_FIELD(S, IsFrame)
                                     .REC_FIELD(S, IsCache)
                                     .REC_FIELD(S, MenuType)
                                     .REC_FIELD(S, Visible)
                                     .REC_FIELD(S, Perms)
                                     .REC_FIELD(S, Icon)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, CreateTime)
                                     .build();
    return def;
}

const RecordDef& MenuDetailResponse::Def() {
    using S = MenuDetailResponse;
    // Has the fields of MenuListResponse except CreateTime; a new column meant for both answers
    // has to be added to both structs and both chains.
    static const RecordDef def = RecordBuilder<S>("", "MenuDetailResponse")
                                     .REC_FIELD(S, MenuId)
                                     .REC_FIELD(S, MenuName)
                                     .REC_FIELD(S, ParentId)
                                     .REC_FIELD(S, OrderNum)
                                     .REC_FIELD(S, Path)
                                     .REC_FIELD(S, Component)
                                     .REC_FIELD(S, Query)
                                     .REC_FIELD(S, RouteName)
                                     .REC_FIELD(S, IsFrame)
                                     .REC_FIELD(S, IsCache)
                                     .REC_FIELD(S, MenuType)
                                     .REC_FIELD(S, Visible)
                                     .REC_FIELD(S, Perms)
                                     .REC_FIELD(S, Icon)
                                     .REC_FIELD(S, Status)
                                     .build();
    return def;
}

const RecordDef& MenuListRequest::Def() {
    using S = MenuListRequest;
    static const RecordDef def =
        RecordBuilder<S>("", "MenuListRequest").REC_FIELD(S, MenuName).REC_FIELD(S, Status).build();
    return def;
}

const RecordDef& SaveMenu::Def() {
    using S = SaveMenu;
    // IsFrame and IsCache are std::optional: an empty one means no value was given, while one
    // holding 0 is a real value.
    static const RecordDef def = RecordBuilder<S>("", "SaveMenu")
                                     .REC_FIELD(S, MenuId)
                                     .REC_FIELD(S, MenuName)
                                     .REC_FIELD(S, ParentId)
                                     .REC_FIELD(S, OrderNum)
                                     .REC_FIELD(S, Path)
                                     .REC_FIELD(S, Component)
                                     .REC_FIELD(S, Query)
                                     .REC_FIELD(S, RouteName)
                                     .REC_FIELD(S, IsFrame)
                                     .REC_FIELD(S, IsCache)
                                     .REC_FIELD(S, MenuType)
                                     .REC_FIELD(S, Visible)
                                     .REC_FIELD(S, Perms)
                                     .REC_FIELD(S, Icon)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, CreateBy)
                                     .REC_FIELD(S, UpdateBy)
                                     .REC_FIELD(S, Remark)
                                     .build();
    return def;
}

// The default destructor would nest its calls once per level, so a chain of 100000 menus would
// need 100000 levels of stack. Declaring a destructor also suppresses the implicit move members,
// which is why the header defaults them; without those, moving a node would copy its whole
// subtree.
MenuListTreeResponse::~MenuListTreeResponse() { DismantleTree(Children, &ChildrenOf); }
SeleteTree::~SeleteTree() { DismantleTree(Children, &ChildrenOf); }
// Children is optional here, and dereferencing an empty one would be undefined, hence the check.
// ChildrenOf makes the same test and returns nullptr for a node without a list, so the walk has to
// accept null. A node whose list was moved away by move construction still holds an engaged but
// empty vector and does reach DismantleTree.
MenuMetaTreeResponse::~MenuMetaTreeResponse() {
    if (Children) DismantleTree(*Children, &ChildrenOf);
}

const RecordDef& SeleteTree::Def() {
    using S = SeleteTree;
    // Children holds nodes of this same type. Registering it must not call Def() again, because
    // re-entering the initialization of a function-local static is undefined behaviour; the child
    // table may be looked up only once def is complete.
    static const RecordDef def = RecordBuilder<S>("", "SeleteTree")
                                     .REC_FIELD(S, Id)
                                     .REC_FIELD(S, Label)
                                     .REC_FIELD(S, ParentId).noJson()
                                     .REC_FIELD(S, Children)
                                     .build();
    return def;
}

const RecordDef& MenuMetaResponse::Def() {
    using S = MenuMetaResponse;
    static const RecordDef def = RecordBuilder<S>("", "MenuMetaResponse")
                                     .REC_FIELD(S, Title)
                                     .REC_FIELD(S, Icon)
                                     .REC_FIELD(S, Link)
                                     .REC_FIELD(S, NoCache)
                                     .build();
    return def;
}

const RecordDef& MenuMetaTreeResponse::Def() {
    using S = MenuMetaTreeResponse;
    // Meta travels through the FieldCodec<MenuMetaResponse> specialization in the header, which
    // has to stay declared before its first use. Children refers back to this type, so the
    // re-entry rule of SeleteTree::Def() applies here too.
    static const RecordDef def = RecordBuilder<S>("", "MenuMetaTreeResponse")
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Path)
                                     .REC_FIELD(S, Redirect)
                                     .REC_FIELD(S, Component)
                                     .REC_FIELD(S, Hidden)
                                     .REC_FIELD(S, AlwaysShow)
                                     .REC_FIELD(S, Meta)
                                     .REC_FIELD(S, Children)
                                     .REC_FIELD(S, Query)
                                     .build();
    return def;
}

}  // namespace corvex
