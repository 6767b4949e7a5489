# kvdemo: the demo store, written by the program's own writer (it quotes replies as the compose
# window does, so it links the windows' library).
add_library(kvdemo STATIC demo/DemoStore.cpp)
target_link_libraries(kvdemo PUBLIC kvgui)
add_executable(kelvanote-demo demo/main.cpp)
target_link_libraries(kelvanote-demo PRIVATE kvdemo)
