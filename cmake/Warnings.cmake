# vorlane_warnings(target): the project's warning set, errors in CI.
function(vorlane_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor
      -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
  endif()
  if(VORLANE_WERROR)
    target_compile_options(${target} PRIVATE $<IF:$<BOOL:${MSVC}>,/WX,-Werror>)
  endif()
endfunction()
