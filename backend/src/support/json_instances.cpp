// The one compiled copy of the JSON value's members (see the declarations in json.hpp).
#include "support/json.hpp"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::ordered_map<std::string, nlohmann::ordered_json>;
template class std::vector<nlohmann::ordered_json>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;
template class nlohmann::detail::iter_impl<const nlohmann::ordered_json>;
template class nlohmann::detail::json_ref<nlohmann::ordered_json>;
