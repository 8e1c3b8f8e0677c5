export { installApi, createApi, type Api } from './api';
export { getEventHub, EventHub, EVENT_NAMES } from './events';
export { DRAG_DROP_EVENT, HOST_GONE_TEXT, getTransport, isHostGone, localFileUrl, onHostGone, setTransport, type Transport } from './transport';
export { installLinkHandler, mayOpenExternally } from './links';
