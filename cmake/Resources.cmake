# The PNGs under resources/images/ are compiled into every module as a table from resource id to bytes.
# An image's id is the leading number of its file name ("200_connect.png" has id 200).
file(GLOB CORVANE_IMAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/*.png)
set(CORVANE_RESOURCE_TABLE ${CMAKE_BINARY_DIR}/generated/corvane_resources.cpp)
add_custom_command(OUTPUT ${CORVANE_RESOURCE_TABLE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${CORVANE_RESOURCE_TABLE} -DIMAGES="${CORVANE_IMAGES}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  DEPENDS ${CORVANE_IMAGES} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  COMMENT "Embedding images")
add_library(corvane_resources OBJECT ${CORVANE_RESOURCE_TABLE})
target_include_directories(corvane_resources PRIVATE ${CMAKE_SOURCE_DIR})
