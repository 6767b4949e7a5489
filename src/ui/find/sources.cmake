target_sources(kvgui PRIVATE
    ui/find/frmFind.cpp
)
