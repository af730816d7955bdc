# The program modules this one uses; the layer check holds the list to its includes.
zc_program_module(textscreen USES graphics run)
