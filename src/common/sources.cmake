target_sources(kvcore PRIVATE
    common/Codepage.cpp
    common/TextRules.cpp
    common/modErrorHandling.cpp
)
