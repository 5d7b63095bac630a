#pragma once
// Trees of list rows (departments, menus) are nested, turned into JSON and
// taken apart without recursion: a chain of parents is as deep as users make
// it, and every call must keep to the stack of the thread it runs on.
//
// A node type names its children with a function that gives the node's list,
// or none when the node carries no list at all.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/dal/record.h"

namespace corvex {

// The nodes of flat below root, each under its parent, siblings in the order
// of flat. A node whose chain of parents does not lead to root is left out,
// and so is every node of a cycle.
template <typename Node, typename IdOf, typename ParentOf, typename ChildrenOf>
std::vector<Node> NestTree(std::vector<Node> flat, int64_t root, IdOf idOf, ParentOf parentOf, ChildrenOf childrenOf) {
    std::unordered_map<int64_t, std::vector<size_t>> byParent;
    for (size_t i = 0; i < flat.size(); ++i) byParent[parentOf(flat[i])].push_back(i);
    auto below = [&](int64_t id) -> const std::vector<size_t>& {
        static const std::vector<size_t> none;
        auto it = byParent.find(id);
        return it == byParent.end() ? none : it->second;
    };
    // Breadth first from root: parents come before their children.
    std::vector<size_t> order;
    std::vector<bool> reached(flat.size(), false);
    std::unordered_set<int64_t> seen{root};
    for (size_t i : below(root))
        if (seen.insert(idOf(flat[i])).second) reached[i] = true, order.push_back(i);
    for (size_t k = 0; k < order.size(); ++k)
        for (size_t i : below(idOf(flat[order[k]])))
            if (seen.insert(idOf(flat[i])).second) reached[i] = true, order.push_back(i);
    // Children first: a node is complete when it moves into its parent.
    for (size_t k = order.size(); k-- > 0;) {
        Node& parent = flat[order[k]];
        for (size_t i : below(idOf(parent)))
            if (reached[i]) childrenOf(parent)->push_back(std::move(flat[i]));
    }
    std::vector<Node> out;
    for (size_t i : below(root))
        if (reached[i]) out.push_back(std::move(flat[i]));
    return out;
}

// Empties a list of nodes level by level, so that no node is destroyed with
// a deep tree still below it. Node destructors call it on their children.
template <typename Node, typename ChildrenOf>
void DismantleTree(std::vector<Node>& nodes, ChildrenOf childrenOf) {
    if (nodes.empty()) return;
    std::vector<std::vector<Node>> pending;
    pending.push_back(std::move(nodes));
    nodes.clear();
    while (!pending.empty()) {
        std::vector<Node> level = std::move(pending.back());
        pending.pop_back();
        for (Node& n : level)
            if (std::vector<Node>* kids = childrenOf(n); kids && !kids->empty()) {
                pending.push_back(std::move(*kids));
                kids->clear();
            }
    }
}

// The JSON of a tree: each node as its record declares it, its list of
// children under "children". The nodes are used up.
template <typename Node, typename ChildrenOf>
Json TreeToJson(std::vector<Node> roots, ChildrenOf childrenOf) {
    struct Level {
        std::vector<Node> nodes;
        size_t next = 0;
        Json items = Json::array();
    };
    std::vector<Level> levels;
    levels.push_back({std::move(roots)});
    while (true) {
        Level& top = levels.back();
        if (top.next == top.nodes.size()) {
            Json items = std::move(top.items);
            levels.pop_back();
            if (levels.empty()) return items;
            Level& parent = levels.back();
            parent.items.back()["children"] = std::move(items);
            ++parent.next;
            continue;
        }
        Node& node = top.nodes[top.next];
        std::vector<Node> kids;
        if (std::vector<Node>* list = childrenOf(node)) {
            kids = std::move(*list);
            list->clear();
        }
        top.items.push_back(RecordToJson(Node::Def(), &node));
        if (kids.empty()) {
            ++top.next;
            continue;
        }
        levels.push_back({std::move(kids)});
    }
}

}  // namespace corvex
