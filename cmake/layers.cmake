# The engine's layers, innermost first, each with the layers it may use.
set(ZV_LAYERS core geo nodes wrangle sops session capi)
set(ZV_LAYER_USES_core "")
set(ZV_LAYER_USES_geo core)
set(ZV_LAYER_USES_nodes core geo)
set(ZV_LAYER_USES_wrangle core geo nodes)
set(ZV_LAYER_USES_sops core geo nodes wrangle)
set(ZV_LAYER_USES_session core geo nodes sops)
set(ZV_LAYER_USES_capi core geo nodes sops session)
