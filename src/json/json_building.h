#pragma once
// Building a JSON value that ends without allocating, even when memory runs out halfway. The
// value lives in a JsonDocument from its start and every container is made empty in its final
// place, then filled there, so that a value given up halfway is part of the document and is
// torn down with it. The library would otherwise end values its own way, which allocates:
//  - an object that outgrows its room copies every member (a member's key is const) and ends
//    the old ones: members are added with json_member, which moves them instead;
//  - a copy cut short ends what it had copied, and assigning over a container ends the
//    container: copies are made with copy_json, values replaced with set_json_member;
//  - a value built from an initializer list passes through temporary arrays: values are built
//    member by member.
// Arrays grow by moving their elements, so push_back and emplace_back are safe on a value that
// is an array already. A null value that they (or operator[]) turn into a container takes the
// type before the storage, and one whose storage could not be allocated cannot end at all:
// containers are made by assigning Json::array() or Json::object(), as json_member does.
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/json/json_document.h"

namespace tolvaran {

// The member `key` of `object`, added last as null when missing; a null `object` becomes an
// object first.
nlohmann::ordered_json& json_member(nlohmann::ordered_json& object, std::string_view key);

// Room for one more member in `object`, an object, made by moving its members into a longer
// list. On failure the members are where they were.
void make_room_for_member(nlohmann::ordered_json& object);

// Sets the member `key` of `object` to what `value` owns, tearing down what it replaces. The
// value stays owned until the member exists, so a failure to add the member leaves nothing to
// end the library's way.
nlohmann::ordered_json& set_json_member(nlohmann::ordered_json& object, std::string_view key, JsonDocument value);

// Tears `to` down and makes it a copy of `from`, container by container, each with the room it
// needs; a copy cut short is what `to` holds then. One level of recursion per level of `from`,
// whose depth the parser's limits bound.
void copy_json(const nlohmann::ordered_json& from, nlohmann::ordered_json& to);

}  // namespace tolvaran
