# The built-in test programs of src/frontend/test_programs.cpp drive program
# modules (the graphics device), so the front-end library needs the program
# library after it on every link line.
target_link_libraries(zc_frontend PUBLIC zc_program)
