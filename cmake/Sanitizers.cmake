# With VORLANE_SANITIZE every target is built with ASan and UBSan; the tests
# then run with the suppressions in tests/sanitizers/.
if(VORLANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
